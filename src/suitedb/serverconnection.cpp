/*
 * Runs SQL over the libpq handle under an open Qt connection and turns failures into
 * DatabaseError. Statements with and without parameters end in one check of the result status,
 * while calls that yield no result report through the connection's last message. Quoting helpers
 * prepare names and texts for statements that are joined together. A transaction object opens on
 * construction and rolls back on destruction unless committed.
 */
#include "suitedb/serverconnection.h"

#include "platform/error.h"
#include "platform/serverhandle.h"

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace suitedb::server {

namespace {

using platform::DatabaseError;

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

struct MemoryDeleter {
    void operator()(char* text) const { PQfreemem(text); }
};
using Memory = std::unique_ptr<char, MemoryDeleter>;

// The server's own message: the primary text, and its detail when there is one.
QString messageOf(const PGresult* result, PGconn* conn) {
    // libpq may return no result at all, for instance when it runs out of memory; the connection's
    // message is then used.
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!primary)
        return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    QString message = QString::fromUtf8(primary);
    if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
        message += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail));
    return message;
}

void check(const Result& result, PGconn* conn) {
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw DatabaseError(messageOf(result.get(), conn));
}

PGconn* handleOf(const QSqlDatabase& db) {
    PGconn* const conn = db.isOpen() ? platform::serverHandle(db) : nullptr;
    if (!conn)
        throw DatabaseError(
            QStringLiteral("The suite database on the server needs an open QPSQL connection"));
    if (PQstatus(conn) != CONNECTION_OK)
        throw DatabaseError(QStringLiteral("The connection to the server is not open"));
    return conn;
}

// Values go as text with their types left to the server, and a null QByteArray becomes SQL NULL
// while an empty one stays an empty text. PQexecParams takes one statement per call, so scripts of
// several go through exec().
Result execWith(PGconn* conn, const QByteArray& sql, const QList<QByteArray>& parameters) {
    std::vector<const char*> values;
    values.reserve(static_cast<size_t>(parameters.size()));
    for (const QByteArray& p : parameters)
        values.push_back(p.isNull() ? nullptr : p.constData());
    Result result(PQexecParams(conn, sql.constData(), static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0));
    check(result, conn);
    return result;
}

} // namespace

// Only the raw handle is taken from db, so the Qt connection must stay open while this object is
// used.
Connection::Connection(const QSqlDatabase& db) : conn_(handleOf(db)) {}

void Connection::fail(const char* what) {
    throw DatabaseError(QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                     QString::fromUtf8(PQerrorMessage(conn_)).trimmed()));
}

void Connection::exec(const QByteArray& sql) {
    check(Result(PQexec(conn_, sql.constData())), conn_);
}

// No row and a NULL both give nullopt, so callers testing for existence select 1 or a key.
std::optional<QByteArray> Connection::value(const QByteArray& sql, const QList<QByteArray>& parameters) {
    const Result result = execWith(conn_, sql, parameters);
    if (PQntuples(result.get()) < 1 || PQnfields(result.get()) < 1 || PQgetisnull(result.get(), 0, 0))
        return std::nullopt;
    return QByteArray(PQgetvalue(result.get(), 0, 0), PQgetlength(result.get(), 0, 0));
}

void Connection::execParams(const QByteArray& sql, const QList<QByteArray>& parameters) {
    execWith(conn_, sql, parameters);
}

void Connection::copyIn(const QByteArray& copyStatement, const QByteArray& rows) {
    {
        Result start(PQexec(conn_, copyStatement.constData()));
        if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN)
            check(start, conn_);
    }
    // The rows go in pieces: one call may not take more than an int's worth of bytes.
    constexpr qsizetype kPiece = 1 << 20;
    bool sent = true;
    // For 2.5 MiB the pieces are 1, 1 and 0.5 MiB; empty rows send none and the copy simply ends.
    for (qsizetype at = 0; sent && at < rows.size(); at += kPiece) {
        const auto size = static_cast<int>(std::min(kPiece, rows.size() - at));
        sent = PQputCopyData(conn_, rows.constData() + at, size) == 1;
    }
    // An error text here makes the server abandon the copy, so a partial load is reported as a
    // failure by the final check.
    if (PQputCopyEnd(conn_, sent ? nullptr : "the rows could not be sent") != 1)
        fail("Cannot end the copy");
    // The outcome, then the end of the results.
    Result outcome(PQgetResult(conn_));
    // libpq accepts no new command until PQgetResult returns null. Draining before the check lets
    // a ROLLBACK follow when the check throws.
    while (Result(PQgetResult(conn_))) {
    }
    check(outcome, conn_);
}

QByteArray Connection::literal(const QByteArray& text) {
    const Memory escaped(PQescapeLiteral(conn_, text.constData(), static_cast<size_t>(text.size())));
    if (!escaped)
        fail("Cannot quote a text");
    return QByteArray(escaped.get());
}

// The result includes its double quotes, which keep upper-case names from being folded.
QByteArray Connection::identifier(const QByteArray& name) {
    const Memory escaped(PQescapeIdentifier(conn_, name.constData(), static_cast<size_t>(name.size())));
    if (!escaped)
        fail("Cannot quote a name");
    return QByteArray(escaped.get());
}

// Reads the state libpq last recorded; nothing is sent, so a broken link may show only after a
// call has failed on it.
bool Connection::isUp() const {
    return PQstatus(conn_) == CONNECTION_OK;
}

QByteArray Connection::passwordVerifier(const QByteArray& password, const QByteArray& role) {
    const Memory verifier(
        PQencryptPasswordConn(conn_, password.constData(), role.constData(), "scram-sha-256"));
    if (!verifier)
        fail("Cannot hash the password");
    return QByteArray(verifier.get());
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.exec("BEGIN");
}

Transaction::~Transaction() {
    if (!open_)
        return;
    try {
        connection_.exec("ROLLBACK");
    } catch (const platform::Error&) {
        // The connection is gone: the server rolled back already.
    }
}

void Transaction::commit() {
    connection_.exec("COMMIT");
    // Cleared only after COMMIT succeeds; if that throws, the destructor still sends ROLLBACK.
    open_ = false;
}

} // namespace suitedb::server
