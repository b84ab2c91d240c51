#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

struct pg_conn;

namespace platform {

// One statement of a batch: its text with positional markers and the values bound to them, as the query
// object binds them for the driver.
struct BatchStatement {
    QString text;
    QVector<QVariant> values;
};

// The server's answer to one statement of a batch, in the driver's terms: the columns as the driver
// describes them and the values as it hands them over, or the rows a command changed; or the statement's
// error; or nothing, when an earlier statement's failure left it unrun.
struct BatchAnswer {
    bool ran = false;
    QSqlError error;
    QVector<QSqlField> fields;
    QVector<QVector<QVariant>> rows;
    int rowsAffected = -1;
};

// Sends the statements on the server engine's connection in one pipeline of its client library (each
// prepared once a connection, under a name of its own) and reads every answer: one round trip for all of
// them. The statements run in order, as they would one by one, and stop at the first failure. A broken
// exchange (the connection lost, or shut by the statement bound) throws ConnectionLost.
std::vector<BatchAnswer> sendTogether(const QSqlDatabase& db, pg_conn* connection,
                                      const std::vector<BatchStatement>& statements);

} // namespace platform
