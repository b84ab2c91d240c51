#pragma once

#include <QSqlDatabase>

namespace platform {

// How many statements a connection has sent to its database since it was made, and how many times it waited
// for an answer: on a server each wait is a round trip across the plant's network, which is what a carcass
// costs there. A statement sent alone is one of each; statements sent together (QueryBatch on the server
// engine) are one round trip. An array operation counts once where the driver sends it as one, and once per
// row where the driver runs it row by row. Read by the benchmark and by the tests that pin what each step of
// the station costs.
class StatementCount {
public:
    static qint64 of(const QSqlDatabase& db);
    static qint64 roundTripsOf(const QSqlDatabase& db);
    // Statements sent one by one, each waiting for its answer.
    static void add(const QSqlDatabase& db, qint64 statements = 1);
    // Statements sent together, their answers waited for once.
    static void addSentTogether(const QSqlDatabase& db, qint64 statements);
};

} // namespace platform
