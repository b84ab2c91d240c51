#pragma once

// The faults the reliability tests make a station's database commit at one chosen statement of the
// station's connection, and what an injector of them answers on either engine (faultinjector.h for the
// embedded database, serverfaultinjector.h for the server).

#include <QSet>
#include <QStringList>

enum class Fault {
    Interrupted,   // stopped as an I/O error stops it: SQLite itself rolls the whole transaction back
    Refused,       // a row refused by the database (a trigger aborts): only that statement is undone
    Locked,        // another station holds the write lock past the time the station waits for it
    CommitUndone,  // the database turns the commit into a rollback
    CommitRefused, // a deferred constraint refuses the commit
};

const char* faultName(Fault fault);

class FaultInjection {
public:
    // The text a trigger's refusal carries.
    static constexpr const char* refusalText = "falha provocada pelo teste";

    virtual ~FaultInjection() = default;

    // Counts statements from zero again and forgets what the previous count saw.
    virtual void start() = 0;
    virtual void stop() = 0;
    // The statements counted since start(), in order, as the station sent them, and the numbers of those
    // that wrote at least one row.
    virtual QStringList statements() const = 0;
    virtual QSet<int> writers() const = 0;

    // The statement numbered `index` fails with the fault (Locked is made by the caller: nothing to arm).
    virtual void arm(int index, Fault fault) = 0;
    virtual void disarm() = 0;
    // Whether the armed fault struck.
    virtual bool fired() const = 0;

    // Whether the station's connection is left inside a transaction.
    virtual bool inTransaction() const = 0;
};
