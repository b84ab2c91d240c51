#pragma once

// The engine a database-facing test runs on, as one column of global test data (as Qt's own SQL tests
// do): a test class that calls addEngineRows() from its initTestCase_data() runs every test function once
// on the embedded database and once on the server, rows "embedded" and "server", crossed with the
// function's own _data rows ("server:wrong password"; `-datatags` lists them). The fixtures made inside a
// test function take currentEngine() unless told.

#include <QMetaType>
#include <QString>

enum class Engine { Embedded, Server };
Q_DECLARE_METATYPE(Engine)

// Adds the column "engine" and the rows "embedded" and "server" to the global test data.
void addEngineRows();

// The engine of the running row, inside a test function or its init()/cleanup(); Embedded in a class
// without the rows, in initTestCase() and cleanupTestCase(), and outside any test.
Engine currentEngine();

// The module's driver name for the engine: QSQLITE or QPSQL.
QString driverOf(Engine engine);
