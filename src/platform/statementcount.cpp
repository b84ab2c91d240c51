/*
 * Keeps two running totals per connection as dynamic properties of its Qt driver object, which the
 * copies of a QSqlDatabase share. A property not yet set reads as 0, so the counters need no
 * setup, and a connection without a driver counts nothing.
 */
#include "platform/statementcount.h"

#include <QSqlDriver>
#include <QVariant>

namespace platform {

namespace {

// Kept on the connection's driver, so that they go with the connection.
constexpr char kStatements[] = "cronologiaStatementCount";
constexpr char kRoundTrips[] = "cronologiaRoundTripCount";

qint64 counter(const QSqlDatabase& db, const char* name) {
    const QSqlDriver* driver = db.driver();
    return driver ? driver->property(name).toLongLong() : 0;
}

void addTo(const QSqlDatabase& db, const char* name, qint64 count) {
    if (QSqlDriver* driver = db.driver())
        driver->setProperty(name, driver->property(name).toLongLong() + count);
}

} // namespace

qint64 StatementCount::of(const QSqlDatabase& db) {
    return counter(db, kStatements);
}

qint64 StatementCount::roundTripsOf(const QSqlDatabase& db) {
    return counter(db, kRoundTrips);
}

void StatementCount::add(const QSqlDatabase& db, qint64 statements) {
    addTo(db, kStatements, statements);
    addTo(db, kRoundTrips, statements);
}

// Five statements sent together add 5 to the statements and 1 to the round trips; an empty batch
// adds neither.
void StatementCount::addSentTogether(const QSqlDatabase& db, qint64 statements) {
    addTo(db, kStatements, statements);
    if (statements > 0)
        addTo(db, kRoundTrips, 1);
}

} // namespace platform
