#pragma once

// Makes one chosen statement of a station's connection fail, the way the database would fail it. The
// statements run on the connection are counted from start(); a fault is armed for the statement of a
// given number. Everything hooks into the connection's own SQLite handle: a statement trace that counts,
// a progress handler that interrupts, a commit hook, and row triggers (TEMP, so only this connection sees
// them) on every table of the suite file and of the session's key table.
//
// Install it before the station prepares its statements (before the window is shown): creating the
// triggers changes the connection's schema, and a statement prepared before would be prepared again at its
// next run, which the trace would count twice.

#include "reliability/fault.h"

#include <QSqlDatabase>

struct sqlite3;

// Every statement is counted (its text as prepared); a writer is one a row trigger saw. A refused commit
// leaves the transaction open, for the station to roll back.
class FaultInjector : public FaultInjection {
public:
    explicit FaultInjector(const QSqlDatabase& connection);
    ~FaultInjector() override;
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    void start() override;
    void stop() override;
    QStringList statements() const override;
    QSet<int> writers() const override;
    void arm(int index, Fault fault) override;
    void disarm() override;
    bool fired() const override;
    bool inTransaction() const override;

    struct State;

private:
    sqlite3* db_;
    State* state_; // owned by the connection: freed when it closes
};
