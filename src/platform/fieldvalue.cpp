/*
 * Each reader converts through QVariant and keeps no state; numeric ones go by way of double, so
 * numbers held as text are taken too, and failed conversions throw.
 */
#include "platform/fieldvalue.h"

#include "platform/error.h"

#include <cmath>

namespace platform {

QString asString(const QVariant& value) {
    if (value.metaType().id() == QMetaType::Double) {
        const double d = value.toDouble();
        // Below 9.0e15, under 2^53, a double holds whole numbers exactly and the cast fits: 3.0
        // gives "3", while 2.5, NaN and infinity go to toString().
        if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qlonglong>(d));
    }
    return value.toString();
}

qint32 asInteger(const QVariant& value) {
    if (!value.isValid())
        return 0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    // Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
    return static_cast<qint32>(std::llround(d));
}

double asFloat(const QVariant& value) {
    if (!value.isValid())
        return 0.0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
    return d;
}

QDateTime asDateTime(const QVariant& value) {
    if (!value.isValid())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate)
        return value.toDateTime();
    const QString text = value.toString();
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An unreadable date leaves the result invalid even with midnight supplied, so the throw below
    // still happens.
    if (!t.isValid())
        t = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (!t.isValid())
        throw Error(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return t;
}

} // namespace platform
