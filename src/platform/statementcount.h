#pragma once

#include <QSqlDatabase>

namespace platform {

// How many statements a connection has sent to its database since it was made: on a server each one is a
// round trip across the plant's network, which is what a carcass costs there. An array operation counts
// once where the driver sends it as one, and once per row where the driver runs it row by row. Read by the
// benchmark and by the tests that pin what each step of the station costs.
class StatementCount {
public:
    static qint64 of(const QSqlDatabase& db);
    static void add(const QSqlDatabase& db, qint64 statements = 1);
};

} // namespace platform
