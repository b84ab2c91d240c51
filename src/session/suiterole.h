#pragma once

#include "platform/statement.h"

#include <QSqlDatabase>
#include <QString>

namespace session {

// Enables the suite's role on a session of db with its password. The password never reaches a statement's
// text where the engine can bind it: the embedded database binds it; on the server engine it goes as a
// parameter of the extended protocol (Qt's driver would write a bound value into the text of its EXECUTE,
// which the server's log keeps when the statement fails). Oracle's SET ROLE binds nothing: there it is
// written into the text. Throws platform::ConnectionLost when the connection went, else
// platform::DatabaseError with the database's message.
void enableSuiteRole(const QSqlDatabase& db, platform::Dialect dialect, const QString& password);

// The text Oracle runs: its SET ROLE with the password written in (only capitals and digits get there,
// ModuleSettings::check sees to it).
QString oracleRoleStatement(const QString& password);

} // namespace session
