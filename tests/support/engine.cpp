#include "support/engine.h"

#include <QTest>

#include <cstring>

namespace {

// Qt Test has no question "is there global data?" and asserts when asked for data that is not there.
bool engineRowsAdded = false;

bool inTestFunction() {
    const char* function = QTest::currentTestFunction();
    if (!function)
        return false;
    for (const char* caseWide : {"initTestCase", "initTestCase_data", "cleanupTestCase"})
        if (std::strcmp(function, caseWide) == 0)
            return false;
    return true;
}

} // namespace

void addEngineRows() {
    QTest::addColumn<Engine>("engine");
    QTest::newRow("embedded") << Engine::Embedded;
    QTest::newRow("server") << Engine::Server;
    engineRowsAdded = true;
}

Engine currentEngine() {
    if (!engineRowsAdded || !inTestFunction())
        return Engine::Embedded;
    QFETCH_GLOBAL(Engine, engine);
    return engine;
}

QString driverOf(Engine engine) {
    return engine == Engine::Server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}
