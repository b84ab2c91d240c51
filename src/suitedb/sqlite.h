#pragma once

// Thin owners of SQLite connections and statements for the embedded suite database's own work (schema,
// routines, demo data). Every failure throws platform::DatabaseError with SQLite's message.

#include "platform/error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace suitedb::sqlite {

// A failure reported by SQLite, with its primary result code.
class Error : public platform::DatabaseError {
public:
    Error(const QString& message, int code) : DatabaseError(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Throws an Error "<context>: <SQLite's message for db>" (just the message without a context).
[[noreturn]] void fail(sqlite3* db, const QString& context);

// The sqlite3 handle inside an open QSQLITE connection's driver handle.
sqlite3* handleOf(const QVariant& driverHandle);

// Deletes a database file with its journal files.
void removeDatabaseFiles(const QString& path);

// Runs one or more statements that return no rows.
void exec(sqlite3* db, const char* sql);

// An owned connection to a database file.
class Connection {
public:
    Connection(const QString& path, int flags);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }
    void exec(const char* sql) { sqlite::exec(db_, sql); }

private:
    sqlite3* db_ = nullptr;
};

// An owned prepared statement. Parameters are numbered from 1, columns from 0.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, qint64{value}); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& text); // a null QString binds NULL
    Statement& bindUtf8(int index, const QByteArray& text);
    Statement& bindBlob(int index, const QByteArray& blob);
    Statement& bindNull(int index);

    bool step();  // true while a row is ready; throws on error
    void run();   // steps to the end and resets, for statements without rows
    void reset(); // ready to run again with new values (bindings are kept until rebound)

    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace suitedb::sqlite
