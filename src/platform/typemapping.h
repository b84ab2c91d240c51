#pragma once

#include <QMetaType>

class QSqlField;
class QVariant;

namespace platform {

// How the database layer reports a value's type before the module's own mapping rules apply.
enum class SourceType { FmtBCD, BCD, DateTime, Other };

// What the windows receive.
enum class TargetType { Default, Double, Int8, Int16, Int32, DateTimeStamp };

// The module's mapping rules for values whose type, precision and scale the driver reports.
TargetType mapType(SourceType type, int precision, int scale);

// Classifies a numeric column as the database layer would: with decimals it is a formatted BCD, without
// a plain BCD.
SourceType numericSourceType(int scale);

bool isNumberType(QMetaType type);

// A value as the windows receive it from a column the driver describes by the field. Only a number column
// (by the field's type) whose driver reports its precision and scale goes through the number rules: drivers
// report sizes of text columns too (Oracle's gives a VARCHAR2 its length and scale 0), and a text read as a
// number would lose it. Dates and times arrive as date-times; anything else as the driver gives it.
QVariant mappedValue(const QSqlField& field, const QVariant& value);

} // namespace platform
