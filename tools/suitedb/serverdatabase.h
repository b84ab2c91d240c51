#pragma once

// The tool's side of a suite database on a PostgreSQL server: where it is, a connection as the
// administrator, and making the database itself.

#include <QSqlDatabase>
#include <QString>

#include <functional>

// A database on a server: "[HOST][:PORT]/NAME" over TCP, or PORT and NAME through a Unix socket folder.
// The administrator's name and password come from libpq's environment (PGUSER, PGPASSWORD, ~/.pgpass).
struct ServerAddress {
    QString host;  // a host, or the socket folder
    int port = -1; // libpq's: PGPORT or 5432
    QString database;

    // Throws platform::Error for an address that is not of that form or a database name that is not a
    // letter or _ followed by up to 62 letters, digits, _ or -.
    static ServerAddress parse(const QString& address, const QString& socketFolder);
    QString shown() const;
};

// Runs work on an open connection to the address's database.
void onServer(const ServerAddress& address, const std::function<void(QSqlDatabase)>& work);

// Creates the database (refusing an existing one), then runs work on it; when work fails, the new database
// is dropped again, so nothing is left behind.
void createOnServer(const ServerAddress& address, const std::function<void(QSqlDatabase)>& work);
