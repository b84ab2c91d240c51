#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace platform {

// The driver's own message of an error: its database text (of the server engine, the server's message and
// its detail), else Qt's text; empty when it gave none.
QString driverText(const QSqlError& error);

// Whether the error of a statement says that the session under it is gone, for the driver named, though the
// driver may still hold its connection as open.
bool sessionEnded(const QString& driver, const QSqlError& error);

// Throws DatabaseError with the driver's message, or with the fallback when the driver gave none.
[[noreturn]] void throwDatabaseError(const QSqlError& error,
                                     const QString& fallback = QStringLiteral("Database error"));

// Throws for a statement of the connection that failed: ConnectionLost when the connection is no longer
// open after it (the server engine's driver reports the state of its socket), else as throwDatabaseError.
[[noreturn]] void throwStatementError(const QSqlDatabase& db, const QSqlError& error,
                                      const QString& fallback = QStringLiteral("Database error"));

} // namespace platform
