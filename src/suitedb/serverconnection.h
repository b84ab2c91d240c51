#pragma once

// The libpq connection under an open QPSQL connection, for what the Qt driver does not offer: scripts of
// many statements, COPY, and the driver's own escaping and password hashing. Every failure throws
// platform::DatabaseError with the server's message.

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>

#include <optional>

struct pg_conn;

namespace suitedb::server {

class Connection {
public:
    // db must be an open QPSQL connection; it must stay open while this is used.
    explicit Connection(const QSqlDatabase& db);

    // Runs one statement, or a script of statements without parameters.
    void exec(const QByteArray& sql);

    // The first column of the first row of a query with text parameters ($1, $2, ...); nullopt for no row or
    // NULL. A null QByteArray binds NULL.
    std::optional<QByteArray> value(const QByteArray& sql, const QList<QByteArray>& parameters = {});

    // Runs a statement with text parameters that returns no row.
    void execParams(const QByteArray& sql, const QList<QByteArray>& parameters);

    // COPY ... FROM STDIN of rows in COPY's text format.
    void copyIn(const QByteArray& copyStatement, const QByteArray& rows);

    // A string literal ('...'), an identifier ("..."), escaped by libpq for this connection.
    QByteArray literal(const QByteArray& text);
    QByteArray identifier(const QByteArray& name);

    // Whether the connection is still up (after a failure: whether the server refused, or the link went).
    bool isUp() const;

    // The SCRAM verifier of a login's password, computed here so the password never reaches the server.
    QByteArray passwordVerifier(const QByteArray& password, const QByteArray& role);

private:
    [[noreturn]] void fail(const char* what);
    pg_conn* conn_;
};

// Begins a transaction on construction and rolls it back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

} // namespace suitedb::server
