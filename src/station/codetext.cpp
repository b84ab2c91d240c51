/*
 * Cleans the edges of codes and turns typed dates into checked ones. Both trimmers share one loop
 * and differ only in the characters they drop; the date parser does no trimming, so surrounding
 * blanks make it answer nothing.
 */
#include "station/codetext.h"

#include <QRegularExpression>

namespace station {

namespace {

bool isBlankOrControl(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Control;
}
bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// Only the ends are cut. Text made up entirely of dropped characters moves begin up to end and
// gives an empty string.
template <typename Pred> QString trimWhere(const QString& text, Pred drop) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && drop(text[begin]))
        ++begin;
    while (end > begin && drop(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString trimCode(const QString& code) {
    return trimWhere(code, isBlankOrControl);
}

QString stripControlCharacters(const QString& code) {
    return trimWhere(code, isControl);
}

std::optional<QDate> parseDataDigitada(const QString& text, const QDate& hoje) {
    // Anchored at the very end: a "$" would also match before a final line break.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{1,2})/([0-9]{1,2})(?:/([0-9]{2}|[0-9]{4}))?")));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString anoDigitado = m.captured(3);
    int ano = anoDigitado.isEmpty() ? hoje.year() : anoDigitado.toInt();
    if (anoDigitado.size() == 2) {
        // The century that puts the year within fifty years before or after today's.
        ano += (hoje.year() - 50) / 100 * 100;
        // With today in 2025 the base is 1900 and the window starts at 1975: 80 stays 1980, while
        // 30 gives 1930 and moves to 2030.
        if (ano < hoje.year() - 50)
            ano += 100;
    }
    const QDate date(ano, m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid() || ano < primeiroAnoDigitado)
        return std::nullopt;
    return date;
}

} // namespace station
