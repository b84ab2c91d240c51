#pragma once

// Creating the embedded suite database: one SQLite file holding the suite's livestock and slaughter
// tables (attached as TULKO_PEC by every session), the traceability view, and the database's own support
// tables (server clock offset, logins, the role's password, the next-destination table).

#include <QString>

namespace suitedb {

// The first login of a new database and the password of the role TULKO_USER. Passwords are kept only
// as salted hashes.
struct Credentials {
    QString user;
    QString password;
    QString rolePassword;
};

// Creates a new suite database file at path, in WAL journal mode, with every table empty except the
// support tables, readable and writable by its owner only. The folder must exist; an existing file is
// refused. On failure nothing is left behind
// and platform::DatabaseError (or platform::Error for bad arguments) is thrown.
void create(const QString& path, const Credentials& credentials);

// Adds a login to an existing suite database, or changes the password of an existing one.
void addUser(const QString& path, const QString& user, const QString& password);

} // namespace suitedb
