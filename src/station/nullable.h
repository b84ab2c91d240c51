#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <compare>
#include <concepts>
#include <variant>

namespace station {

// A value of the station's records: nothing (null), or one number (whole or decimal), text or date.
// A field filled from a query column takes the column's value as it comes, null included, so the same
// field may hold a number after a lookup and the operator's text after an entry (the age class code).
//
// Rules, the same wherever the station compares, computes or converts:
// - display text: null gives ""; a number its plain decimal text (5, 2.5, never 5.0) to
//   fifteen significant digits; a date "dd/MM/yyyy",
//   with " hh:mm:ss" when it carries a time of day;
// - equality: null equals null only; numbers by value; texts exactly; dates by value;
// - order: null below every value, two nulls equal;
// - a number and a text that reads as a number (blanks around it allowed) compare as numbers, so the
//   code 2 loaded with a record and "2" typed by the operator are the same code; any other mix of kinds
//   compares the display texts;
// - addition and subtraction: null when either side is null; texts that read as numbers count as numbers;
// - converting a null to a number or a text for a query parameter is an error, never an empty value.
class Nullable {
public:
    Nullable() = default;
    template <std::integral T>
    requires(!std::same_as<T, bool>) Nullable(T value) : value_(static_cast<qint64>(value)) {}
    template <std::floating_point T> Nullable(T value) : value_(static_cast<double>(value)) {}
    Nullable(const QString& text) : value_(text) {}
    Nullable(const char* utf8) : value_(QString::fromUtf8(utf8)) {}
    Nullable(QDate date) : value_(date.startOfDay()) {}
    Nullable(const QDateTime& dateTime) : value_(dateTime) {}

    // A query column's value: invalid or null -> null; whole numbers and Booleans -> whole number;
    // floating point -> decimal; text -> text; date or date-time -> date. Other kinds throw.
    static Nullable fromVariant(const QVariant& value);

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool isNumber() const { return isInteger() || isDecimal(); }
    bool isInteger() const { return std::holds_alternative<qint64>(value_); }
    bool isDecimal() const { return std::holds_alternative<double>(value_); }
    bool isText() const { return std::holds_alternative<QString>(value_); }
    bool isDate() const { return std::holds_alternative<QDateTime>(value_); }

    // The display text.
    QString text() const;

    // For query parameters; a null throws platform::Error, and so does a text that is not a number.
    double toNumber() const;
    // The number rounded to the nearest whole number (halves to even); throws as toNumber() does and when
    // the number does not fit in 32 bits.
    qint32 toInteger() const;
    QString toText() const;

    // The value for a query parameter as it is: null gives an invalid QVariant (bound as NULL).
    QVariant toVariant() const;

    friend bool operator==(const Nullable& a, const Nullable& b) { return compare(a, b) == 0; }
    friend std::partial_ordering operator<=>(const Nullable& a, const Nullable& b) { return compare(a, b); }
    friend Nullable operator+(const Nullable& a, const Nullable& b);
    friend Nullable operator-(const Nullable& a, const Nullable& b);

private:
    static std::partial_ordering compare(const Nullable& a, const Nullable& b);

    std::variant<std::monostate, qint64, double, QString, QDateTime> value_;
};

} // namespace station
