#pragma once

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

    // Drops the statement of the text, so that the next run prepares it anew (after it failed). It is
    // released when the connection runs its next statement, after the failed transaction has ended.
    static void forget(const QSqlDatabase& db, const QString& text);

    // How many statements the connection keeps.
    static int count(const QSqlDatabase& db);
};

} // namespace platform
