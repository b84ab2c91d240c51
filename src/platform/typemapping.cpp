#include "platform/typemapping.h"

#include <QDateTime>
#include <QSqlField>
#include <QVariant>

#include <cmath>

namespace platform {

namespace {

// A whole number of a rule: Qt's 8-bit variants are characters (1 would show as a control character and
// fail every "= '1'" test), so 8-bit values are held in 16 bits; each shows its digits as text.
QVariant wholeNumber(TargetType target, double value) {
    const auto whole = std::llround(value);
    if (target == TargetType::Int32)
        return QVariant::fromValue(static_cast<qint32>(whole));
    return QVariant::fromValue(static_cast<qint16>(whole));
}

} // namespace

TargetType mapType(SourceType type, int precision, int scale) {
    switch (type) {
    case SourceType::FmtBCD:
        if (precision >= 0 && precision <= 38 && scale >= 1 && scale <= 38)
            return TargetType::Double;
        return TargetType::Default;
    case SourceType::BCD:
        if (scale != 0)
            return TargetType::Default;
        if (precision >= 0 && precision <= 2)
            return TargetType::Int8;
        if (precision >= 3 && precision <= 4)
            return TargetType::Int16;
        if (precision >= 5 && precision <= 8)
            return TargetType::Int32;
        return TargetType::Default;
    case SourceType::DateTime:
        return TargetType::DateTimeStamp;
    case SourceType::Other:
        break;
    }
    return TargetType::Default;
}

SourceType numericSourceType(int scale) {
    return scale > 0 ? SourceType::FmtBCD : SourceType::BCD;
}

bool isNumberType(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QVariant mappedValue(const QSqlField& field, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    const int type = field.metaType().id();
    if (type == QMetaType::QDateTime || type == QMetaType::QDate)
        return mapType(SourceType::DateTime, field.length(), field.precision()) == TargetType::DateTimeStamp
                   ? QVariant(value.toDateTime())
                   : value;
    // QSQLITE reports no sizes (-1), nor does QPSQL for a numeric without precision or an integer column.
    if (!isNumberType(field.metaType()) || field.length() < 0 || field.precision() < 0)
        return value;
    // A driver asked for full precision hands the number over as its text.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value;
    const TargetType target =
        mapType(numericSourceType(field.precision()), field.length(), field.precision());
    switch (target) {
    case TargetType::Double:
        return number;
    case TargetType::Int8:
    case TargetType::Int16:
    case TargetType::Int32:
        return wholeNumber(target, number);
    case TargetType::DateTimeStamp:
    case TargetType::Default:
        break;
    }
    return value;
}

} // namespace platform
