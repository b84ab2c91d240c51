#pragma once

// Opening a session of the embedded suite database on a QSQLITE connection.

#include <QSqlDatabase>
#include <QString>

namespace suitedb {

// Opens db (a QSQLITE connection that is not open yet) as a session of the suite database at path:
// - main is ":memory:"; the suite file is attached as TULKO_PEC (it is never created: a missing file
//   fails) and must hold the suite's tables; a private in-memory schema TULKO holds the session's own key
//   table TULKO.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER);
// - busy timeout 5000 ms (the file is in WAL mode, so readers never wait for a writer), foreign keys
//   enforced, LIKE case-sensitive as in Oracle;
// - the routines of routines.h are registered;
// - the login is checked against the database's users (a wrong one fails with ORA-01017).
// The suite's tables are reachable once the session has enabled the role:
// "SELECT TULKO_SET_ROLE('TULKO_USER', :password)".
// Every failure throws platform::DatabaseError and leaves db closed.
void openSession(QSqlDatabase db, const QString& path, const QString& user, const QString& password);

// Throws platform::DatabaseError when the suite file a session opened is no longer the file at its path:
// deleted (its folder too), or renamed or replaced by another file. The session still reads and writes the
// file it opened, and SQLite reports nothing, so what it commits would reach a file no one reads again.
void checkSuiteFileInPlace(const QSqlDatabase& db);

} // namespace suitedb
