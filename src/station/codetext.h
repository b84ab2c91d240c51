#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace station {

// A code as read or typed, without the blanks and control characters around it. A reader that ends its
// codes with CR LF leaves the LF at the start of the next packet; this removes it too.
QString trimCode(const QString& code);

// Only the control characters around a code, keeping blanks: a label's fixed layout allows blanks before
// the sequence, which must not shift the parts that follow.
QString stripControlCharacters(const QString& code);

// A date typed as day/month/year, as the short date format "dd/mm/yyyy" reads it: one or two digits for the
// day and the month; a year of four digits, of two (taken within fifty years around `hoje`) or none (the
// year of `hoje`). Answers nothing for anything else: an impossible date such as 31/02/2025, or a date
// before primeiroAnoDigitado, which the station's date field cannot hold (it would raise it to its empty
// value, and every lookup after it would fail).
inline constexpr int primeiroAnoDigitado = 1900;
std::optional<QDate> parseDataDigitada(const QString& text, const QDate& hoje);

} // namespace station
