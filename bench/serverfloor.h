#pragma once

#include "floor.h"

#include <QSqlDatabase>

#include <memory>

// The server engine's floor: the statements the station's connection sends, with their values as its driver
// got them, seen through platform::StatementObserver; the floor runs them over libpq on its own session (the
// PGconn under the driver's handle), each text prepared once with PQprepare and run with PQexecPrepared,
// values as text, as the server's own type inference takes them.
class ServerFloor : public Floor {
public:
    // The round trip of one statement that does nothing (a prepared SELECT 1), median in microseconds.
    virtual double roundTripUs() = 0;
};

std::unique_ptr<ServerFloor> makeServerFloor(const QSqlDatabase& station, const QSqlDatabase& floor);
