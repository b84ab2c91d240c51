/*
 * Reproduces Oracle's date reading, month arithmetic and number formatting on plain Qt and C++
 * values, without touching a database. parseDateTime produces the DateTime that monthsBetween
 * consumes, and numberText stands by itself. None of them keeps state between calls beyond the
 * compiled date pattern.
 */
#include "suitedb/oraclesemantics.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace suitedb::ora {

std::optional<DateTime> parseDateTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(\.\d+)?)?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the shape; 2024-02-30 passes it and is refused here.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // A part that is absent captures an empty text, which converts to 0, so a bare date means
    // midnight.
    const int hours = m.captured(4).toInt();
    const int minutes = m.captured(5).toInt();
    const int seconds = m.captured(6).toInt();
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    const double fraction = m.captured(7).isEmpty() ? 0.0 : m.captured(7).toDouble();
    return DateTime{date, hours * 3600.0 + minutes * 60.0 + seconds + fraction};
}

double monthsBetween(const DateTime& d1, const DateTime& d2) {
    const int months = (d1.date.year() - d2.date.year()) * 12 + (d1.date.month() - d2.date.month());
    const bool sameDay = d1.date.day() == d2.date.day();
    const bool bothLastDays =
        d1.date.day() == d1.date.daysInMonth() && d2.date.day() == d2.date.daysInMonth();
    // The time of day does not count in these two cases: 29 February 2024 against 31 January 2024
    // gives exactly 1.
    if (sameDay || bothLastDays)
        return months;
    // The days may be negative and then pull the result back: 5 March against 20 January at equal
    // times gives 2 - 15/31, about 1.52.
    const double days = (d1.date.day() - d2.date.day()) + (d1.secondsOfDay - d2.secondsOfDay) / 86400.0;
    return months + days / 31.0;
}

QString numberText(double value) {
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    // Catches minus zero too, which would otherwise keep its sign and write as "-0".
    if (value == 0)
        return QStringLiteral("0");

    // Fifteen significant digits: what a double holds reliably, so 0.1 + 0.2 writes as .3.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    QByteArray scientific(buffer);
    const bool negative = scientific.startsWith('-');
    if (negative)
        scientific.remove(0, 1);
    const qsizetype e = scientific.indexOf('e');
    QByteArray digits = scientific.left(e);
    digits.remove(1, 1); // the decimal point after the first digit
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    // The count of digits before the point. 1234.5 has exponent 3, so four digits precede the
    // point; 0.05 has exponent -2, giving -1 and thus one zero after the point: ".05"; 1200 has
    // the digits "12" and is padded to four.
    const int integerDigits = exponent + 1;
    QByteArray fixed;
    if (integerDigits <= 0)
        fixed = '.' + QByteArray(-integerDigits, '0') + digits;
    else if (integerDigits >= digits.size())
        fixed = digits + QByteArray(integerDigits - digits.size(), '0');
    else
        fixed = digits.left(integerDigits) + '.' + digits.mid(integerDigits);

    // The sign is not counted. 1e39 takes 40 characters and stays fixed; 1e40 would take 41 and
    // becomes "1E+40".
    if (fixed.size() > 40) {
        fixed = digits.left(1);
        if (digits.size() > 1)
            fixed += '.' + digits.mid(1);
        fixed += exponent < 0 ? "E-" : "E+";
        fixed += QByteArray::number(std::abs(exponent)).rightJustified(2, '0');
    }
    return QString::fromLatin1((negative ? "-" : "") + fixed);
}

} // namespace suitedb::ora
