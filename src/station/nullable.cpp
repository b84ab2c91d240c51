/*
 * Implements a value that is null, a whole number, a decimal, a text or a date, with conversions,
 * ordering and arithmetic across those kinds. Variants come in through fromVariant and leave
 * through toVariant. Mixed comparisons, sums and numeric conversions share one reading of texts as
 * numbers, so a typed "12,5" behaves as 12.5. Comparing never rejects a mix of kinds, whereas
 * arithmetic and numeric conversion throw on dates and on texts that are not numbers.
 */
#include "station/nullable.h"

#include "platform/error.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace station {

namespace {

const QString invalidType = QStringLiteral("Tipo de dado inválido!");

// A text the operator typed as a number: an optional sign, digits, and at most one decimal separator
// (point or comma, as the station's keyboard may give either). No exponent, no grouping.
std::optional<Nullable> parseNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    qsizetype separator = -1;
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9') {
            ++digits;
        } else if ((t[i] == u'.' || t[i] == u',') && separator < 0) {
            separator = i;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or separator, or an empty text, passes the scan but is not a number.
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    // Whole numbers stay exact as qint64. One too large for it, such as 9223372036854775808, falls
    // through and is kept as a double.
    if (separator < 0) {
        const qint64 whole = t.toLongLong(&ok);
        if (ok)
            return Nullable(whole);
    }
    QString normalized = t;
    normalized.replace(u',', u'.');
    const double decimal = QLocale::c().toDouble(normalized, &ok);
    if (!ok)
        return std::nullopt;
    return Nullable(decimal);
}

// Fifteen significant digits, as much as a decimal column carries, so that a computed 10.9 - 11 shows
// -0.1; plain decimals from 1e-5 up to 1e15, an exponent only beyond.
QString decimalText(double value) {
    if (value == 0.0)
        return QStringLiteral("0"); // also for -0
    return QString::number(value, 'g', 15);
}

// The value as a number for arithmetic and numeric comparison: numbers as they are, texts that read as
// numbers; nothing for other texts and dates.
std::optional<Nullable> asNumber(const Nullable& value) {
    if (value.isNumber())
        return value;
    if (value.isText())
        return parseNumber(value.text());
    return std::nullopt;
}

// A decimal sum or difference kept to the fifteen significant digits of its larger operand, as a decimal
// column would hold it: 10.9 - 11 gives -0.1, not the binary -0.0999999999999996, so a computed bound
// compares as the database would compute it.
Nullable decimalResult(double result, double x, double y) {
    const double magnitude = std::max(std::abs(x), std::abs(y));
    // A zero magnitude must leave here, since its logarithm is minus infinity and could not be
    // cast to int.
    if (!std::isfinite(result) || magnitude == 0.0)
        return Nullable(result);
    // For 10.9 - 11 the magnitude is 11, whose logarithm floors to 1, so 13 decimals are kept and
    // the binary noise rounds away to -0.1.
    const int decimals = 14 - static_cast<int>(std::floor(std::log10(magnitude)));
    // From 1e15 up the count turns negative and fixed notation cannot round left of the point, so
    // the result stays as computed, as it does for extremely small operands.
    if (decimals < 0 || decimals > 300)
        return Nullable(result);
    return Nullable(QString::number(result, 'f', decimals).toDouble());
}

Nullable numberOrThrow(const Nullable& value) {
    auto number = asNumber(value);
    if (!number)
        throw platform::Error(invalidType);
    return *number;
}

} // namespace

Nullable Nullable::fromVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Booleans become 1 or 0, so they compare with numeric flags.
        return Nullable(value.toBool() ? 1 : 0);
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Nullable(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong whole = value.toULongLong();
        // Beyond the qint64 range the value becomes an approximate double rather than wrapping to
        // a negative number.
        if (whole > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return Nullable(value.toDouble());
        return Nullable(static_cast<qint64>(whole));
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return Nullable(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray:
        return Nullable(value.toString());
    case QMetaType::QDate:
        return Nullable(value.toDate());
    case QMetaType::QDateTime:
        return Nullable(value.toDateTime());
    default:
        throw platform::Error(invalidType);
    }
}

QString Nullable::text() const {
    if (const auto* whole = std::get_if<qint64>(&value_))
        return QString::number(*whole);
    if (const auto* decimal = std::get_if<double>(&value_))
        return decimalText(*decimal);
    if (const auto* text = std::get_if<QString>(&value_))
        return *text;
    if (const auto* date = std::get_if<QDateTime>(&value_)) {
        // A time of exactly midnight is taken as a plain date and left out of the text.
        if (date->time() == QTime(0, 0))
            return date->toString(QStringLiteral("dd/MM/yyyy"));
        return date->toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return {};
}

double Nullable::toNumber() const {
    // Tested before the conversion so that an empty value gets its own message instead of the
    // invalid type one.
    if (isNull())
        throw platform::Error(QStringLiteral("Valor vazio não pode ser usado como número!"));
    const Nullable number = numberOrThrow(*this);
    if (const auto* whole = std::get_if<qint64>(&number.value_))
        return static_cast<double>(*whole);
    return std::get<double>(number.value_);
}

qint32 Nullable::toInteger() const {
    if (isNull())
        throw platform::Error(QStringLiteral("Valor vazio não pode ser usado como número!"));
    const Nullable number = numberOrThrow(*this);
    double rounded = 0;
    if (const auto* whole = std::get_if<qint64>(&number.value_))
        rounded = static_cast<double>(*whole);
    else
        rounded = std::nearbyint(std::get<double>(number.value_)); // halves to even
    // The range test is negated so that NaN, which fails both comparisons, is refused too. The
    // cast below is defined only for values inside the range.
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        throw platform::Error(QStringLiteral("Valor %1 fora da faixa de números inteiros!").arg(text()));
    return static_cast<qint32>(rounded);
}

// Unlike text(), which gives an empty string for null, this throws.
QString Nullable::toText() const {
    if (isNull())
        throw platform::Error(QStringLiteral("Valor vazio não pode ser usado como texto!"));
    return text();
}

// Null becomes an invalid QVariant, which fromVariant reads back as null.
QVariant Nullable::toVariant() const {
    if (const auto* whole = std::get_if<qint64>(&value_))
        return QVariant::fromValue(*whole);
    if (const auto* decimal = std::get_if<double>(&value_))
        return QVariant(*decimal);
    if (const auto* text = std::get_if<QString>(&value_))
        return QVariant(*text);
    if (const auto* date = std::get_if<QDateTime>(&value_))
        return QVariant(*date);
    return {};
}

std::partial_ordering Nullable::compare(const Nullable& a, const Nullable& b) {
    // The operands are swapped because false orders before true: with only a null, this compares
    // false to true and gives less. Two nulls are equivalent.
    if (a.isNull() || b.isNull())
        return b.isNull() <=> a.isNull(); // a null is below every value
    // Two texts compare as texts even when both read as numbers: "10" is below "9", yet the text
    // "10" is above the number 9.
    if (a.isText() && b.isText())
        return QString::compare(std::get<QString>(a.value_), std::get<QString>(b.value_)) <=> 0;
    if (a.isDate() && b.isDate()) {
        const QDateTime& x = std::get<QDateTime>(a.value_);
        const QDateTime& y = std::get<QDateTime>(b.value_);
        return x < y ? std::partial_ordering::less
                     : (y < x ? std::partial_ordering::greater : std::partial_ordering::equivalent);
    }
    const auto x = asNumber(a);
    const auto y = asNumber(b);
    if (x && y) {
        const auto* i = std::get_if<qint64>(&x->value_);
        const auto* j = std::get_if<qint64>(&y->value_);
        // Compared as integers, because converting to double would make distinct values above 2^53
        // look equal.
        if (i && j)
            return *i <=> *j;
        return x->toNumber() <=> y->toNumber();
    }
    // Reached when either side does not read as a number, such as a date against a text. The date
    // then takes part as its day-first text, so the order is alphabetical, not chronological.
    return QString::compare(a.text(), b.text()) <=> 0;
}

Nullable operator+(const Nullable& a, const Nullable& b) {
    // Null wins before any conversion, so null plus a text that is no number gives null instead of
    // throwing.
    if (a.isNull() || b.isNull())
        return {};
    const Nullable x = numberOrThrow(a);
    const Nullable y = numberOrThrow(b);
    const auto* i = std::get_if<qint64>(&x.value_);
    const auto* j = std::get_if<qint64>(&y.value_);
    qint64 sum = 0;
    // On qint64 overflow the sum is computed again in doubles, losing exactness but not wrapping.
    if (i && j && !__builtin_add_overflow(*i, *j, &sum))
        return Nullable(sum);
    return decimalResult(x.toNumber() + y.toNumber(), x.toNumber(), y.toNumber());
}

Nullable operator-(const Nullable& a, const Nullable& b) {
    if (a.isNull() || b.isNull())
        return {};
    const Nullable x = numberOrThrow(a);
    const Nullable y = numberOrThrow(b);
    const auto* i = std::get_if<qint64>(&x.value_);
    const auto* j = std::get_if<qint64>(&y.value_);
    qint64 difference = 0;
    // As in the sum, whole operands give an exact whole result unless it overflows. A decimal on
    // either side takes the rounded path below.
    if (i && j && !__builtin_sub_overflow(*i, *j, &difference))
        return Nullable(difference);
    return decimalResult(x.toNumber() - y.toNumber(), x.toNumber(), y.toNumber());
}

} // namespace station
