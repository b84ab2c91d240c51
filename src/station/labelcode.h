#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace station {

// What a carcass label barcode carries: characters 1 to 4 the slaughter sequence (blanks around it allowed),
// 5 to 6 the day, 7 to 8 the month and 9 to 12 the year of the slaughter date; anything after the twelfth
// character is ignored.
struct LabelCode {
    int sequencia = 0;
    QDate dataAbate;
};

// Decodes a label barcode. Answers nothing when a part is not a number, the code is too short, the date
// parts form no calendar date or form the zero date 30/12/1899: the label is then unreadable. There is no
// length check beyond that: a ten-character code has a two-digit year.
std::optional<LabelCode> decodificaEtiqueta(const QString& barcode);

// Reads a label as the reader delivered it (control characters gone, blanks kept). A reader may send a stray
// blank before the label, which shifts every part: " 007101012024" decodes as sequence 7 of 10/10/1202,
// while the label names sequence 71 of 01/01/2024. So when the code without its leading blanks is still a
// whole label (twelve characters or more), it is decoded too; a code whose two readings name different
// labels is unreadable rather than taken for either, and one that reads only one way is that label.
std::optional<LabelCode> leEtiqueta(const QString& codigo);

} // namespace station
