#pragma once

#include <QSqlDatabase>

struct pg_conn;

namespace platform {

// The client library's connection (libpq's) under a server engine connection of Qt's QPSQL driver; null for
// another driver, or before the driver made one.
pg_conn* serverHandle(const QSqlDatabase& db);

} // namespace platform
