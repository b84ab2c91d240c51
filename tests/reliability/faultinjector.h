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

#include <QSet>
#include <QSqlDatabase>
#include <QStringList>

struct sqlite3;

enum class Fault {
    Interrupted,   // stopped as an I/O error stops it: SQLite itself rolls the whole transaction back
    Refused,       // a row refused by the database (a trigger aborts): only that statement is undone
    Locked,        // another station holds the write lock past the busy timeout
    CommitUndone,  // the database turns the commit into a rollback
    CommitRefused, // a deferred constraint refuses the commit: the transaction stays open
};

const char* faultName(Fault fault);

class FaultInjector {
public:
    // The text a trigger's refusal carries.
    static constexpr const char* refusalText = "falha provocada pelo teste";

    explicit FaultInjector(const QSqlDatabase& connection);
    ~FaultInjector();
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    sqlite3* handle() const { return db_; }

    // Counts statements from zero again and forgets what the previous count saw.
    void start();
    void stop();
    // The statements run since start(), in order (their text as prepared), and the numbers of those that
    // wrote at least one row (a row trigger saw them).
    QStringList statements() const;
    QSet<int> writers() const;

    // The statement numbered `index` fails with the fault (Locked is made by the caller: nothing to arm).
    void arm(int index, Fault fault);
    void disarm();
    // Whether the armed fault struck its statement.
    bool fired() const;

    struct State;

private:
    sqlite3* db_;
    State* state_; // owned by the connection: freed when it closes
};
