#include "platform/statementcount.h"

#include <QSqlDriver>
#include <QVariant>

namespace platform {

namespace {

// Kept on the connection's driver, so that it goes with the connection.
constexpr char kProperty[] = "cronologiaStatementCount";

} // namespace

qint64 StatementCount::of(const QSqlDatabase& db) {
    const QSqlDriver* driver = db.driver();
    return driver ? driver->property(kProperty).toLongLong() : 0;
}

void StatementCount::add(const QSqlDatabase& db, qint64 statements) {
    if (QSqlDriver* driver = db.driver())
        driver->setProperty(kProperty, of(db) + statements);
}

} // namespace platform
