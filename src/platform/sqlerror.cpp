#include "platform/sqlerror.h"

#include "platform/error.h"

namespace platform {

QString driverText(const QSqlError& error) {
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

void throwDatabaseError(const QSqlError& error, const QString& fallback) {
    const QString text = driverText(error);
    throw DatabaseError(text.isEmpty() ? fallback : text);
}

} // namespace platform
