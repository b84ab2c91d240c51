#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform {

// A column's value read as the suite's fields read it, whatever type the driver and the mapping gave it. A
// null (invalid) value reads as the empty text, zero or the null date-time; a value that is not of the kind
// asked for throws Error.
QString asString(const QVariant& value); // whole numbers without a decimal part
qint32 asInteger(const QVariant& value); // rounded
double asFloat(const QVariant& value);
QDateTime asDateTime(const QVariant& value); // a text in ISO form too

} // namespace platform
