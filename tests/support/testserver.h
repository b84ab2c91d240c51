#pragma once

// The PostgreSQL server of a test run: the folder of scripts/pgserver.sh that CRONOLOGIA_TEST_SERVER names
// (ctest starts it once per run and builds the database suite_template on it). Fixtures connect as its
// superuser through the Unix socket, and as the station's login over TCP.

#include <QSqlDatabase>
#include <QString>

namespace testserver {

// The database every empty suite fixture is copied from.
inline const QString kTemplateDatabase = QStringLiteral("suite_template");

struct Address {
    QString socketFolder;
    int port = 0;
};

// Where the server listens. Throws platform::Error, with what to do, when there is no server.
Address address();

// The server's log file (in the server's folder, or linked from it to the private folder its data lives in).
QString logFile();

// A new connection named `name`, opened as the superuser through the socket to `database`. Throws
// platform::DatabaseError with the server's message.
QSqlDatabase openAsSuperuser(const QString& name, const QString& database);

// A database name unique to this process and call, made only of [a-z0-9_].
QString newDatabaseName();

// The name in double quotes for SQL text, after checking it is a plain lower-case name; throws
// platform::Error for anything else.
QString quotedDatabaseName(const QString& name);

// The SERVER NAME a station connects with: "127.0.0.1:<port>/<database>".
QString serverName(const QString& database);

// Builds kTemplateDatabase on the server, with the suite's objects and the test login; one left by an
// earlier run is replaced. Throws platform::Error with the server's message.
void buildTemplate();

// Runs one or more statements (no parameters) on a QPSQL connection, every one checked; throws
// platform::DatabaseError with the server's message. QSqlQuery::exec cannot do this: it
// reports only the first statement of such a text, and a later one's failure is lost.
void exec(const QSqlDatabase& db, const QString& sql);

// A copy of a database (CREATE DATABASE ... TEMPLATE) with what its logins have set in it (the station
// login's session bounds), which the server keeps apart from the database and does not copy. On a
// superuser's connection.
void copyDatabase(const QSqlDatabase& admin, const QString& from, const QString& to);

} // namespace testserver
