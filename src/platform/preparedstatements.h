#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

namespace platform {

// The statements a connection has prepared, kept while it stays open so that a statement run again, by
// any query object, is neither parsed nor planned again: the station runs the same few dozen statements for
// every carcass. The oldest unused ones go past a bound, so statements built from what the operator
// searches for do not pile up. A statement is run by one caller at a time: callers run it and read it to
// the end (or finish it) before anything else runs.
class PreparedStatements {
public:
    static constexpr int kCapacity = 256;

    // The statement of the connection for the text (positional markers), prepared now if it is not yet;
    // throws DatabaseError when it cannot be prepared.
    static std::shared_ptr<QSqlQuery> of(const QSqlDatabase& db, const QString& text);

    // Drops the statement of the text, so that the next run prepares it anew (after it failed); it is freed
    // when the connection's next statement starts.
    static void forget(const QSqlDatabase& db, const QString& text);

    // Drops every statement of the connection. Called before it closes: the server engine's driver keeps
    // its statements past the close, and would run them by name on the connection it opens next, which has
    // none of them.
    static void forgetAll(const QSqlDatabase& db);

    // How many statements the connection keeps, its batches' included.
    static int count(const QSqlDatabase& db);

    // Statements sent together on the server engine are prepared by its client library, under names of
    // their own: the name of the text's statement, empty when it has none on this connection yet.
    static QByteArray batchNameOf(const QSqlDatabase& db, const QString& text);
    // A name no statement of the connection had: a statement that failed is prepared again under a new one,
    // never clashing with the old one, which the server may still hold.
    static QByteArray newBatchName(const QSqlDatabase& db);
    // The text's statement is prepared under the name.
    static void setBatchName(const QSqlDatabase& db, const QString& text, const QByteArray& name);
};

} // namespace platform
