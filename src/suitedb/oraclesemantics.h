#pragma once

// Oracle's meaning of a few operations, for the embedded database's SQL functions.

#include <QDate>
#include <QString>

#include <optional>

namespace suitedb::ora {

// A date with its time of day, as Oracle's DATE holds it.
struct DateTime {
    QDate date;
    double secondsOfDay = 0;
};

// Reads "YYYY-MM-DD", optionally followed by " HH:MM", " HH:MM:SS" or " HH:MM:SS.fff" (a "T" may stand
// for the blank). Nothing when the text is not such a date.
std::optional<DateTime> parseDateTime(const QString& text);

// MONTHS_BETWEEN(d1, d2): whole months when both dates fall on the same day of the month or on the last
// days of their months; otherwise the month difference plus the difference of days (time of day
// included) over 31. Positive when d1 is later.
double monthsBetween(const DateTime& d1, const DateTime& d2);

// A number as Oracle writes it when it becomes text: no trailing zeros, no decimal point for whole
// numbers, no leading zero before the point (0.5 is ".5"), fixed notation up to 40 characters.
QString numberText(double value);

} // namespace suitedb::ora
