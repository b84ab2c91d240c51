#pragma once

#include "floor.h"

#include <QSqlDatabase>

#include <memory>

// The embedded engine's floor: an SQLite trace on the station's connection records each statement's text and
// its text with the bound values written in; the floor reads the values back from it and runs the
// statements through the SQLite C API on its own session (the sqlite3* under the driver's handle).
std::unique_ptr<Floor> makeSqliteFloor(const QSqlDatabase& station, const QSqlDatabase& floor);
