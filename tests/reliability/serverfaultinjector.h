#pragma once

// Makes one chosen write of a station's session on the server fail, the way the server fails it: a row
// refused by a trigger that raises, or the commit refused by a deferred constraint trigger. The superuser
// puts the triggers on every table of the suite (schema tulko_pec); the key table is a temporary table of
// the station's own session, which only that session can reach, so its triggers are made through the
// station's connection. A statement trigger numbers the writes (INSERT, UPDATE, DELETE, whether or not
// they reach a row) from start(); the fault is armed for the write of a given number through settings of
// the station's own session, so that no other session sets it off. The count and the mark of a strike
// are kept in sequences, which no rollback undoes; the text of each write is logged in a table, so only
// what committed stays there.
//
// Reads fire no trigger: a read is not failed here (the lock a read waits for is made by the caller).

#include "reliability/fault.h"

#include <QSqlDatabase>

class ServerFaultInjector : public FaultInjection {
public:
    // The superuser's connection to the station's database (the fixture's raw one) and the station's own.
    ServerFaultInjector(const QSqlDatabase& superuser, const QSqlDatabase& station);
    ServerFaultInjector(const ServerFaultInjector&) = delete;
    ServerFaultInjector& operator=(const ServerFaultInjector&) = delete;

    void start() override;
    void stop() override;
    // The writes since start(), as the station sent them; those of a transaction rolled back are lost.
    QStringList statements() const override;
    QSet<int> writers() const override;
    // Refused: the write of that number. CommitRefused: the commit of the next transaction that writes a
    // suite table (the number is not needed).
    void arm(int index, Fault fault) override;
    void disarm() override;
    bool fired() const override;
    bool inTransaction() const override;

private:
    void setOnStation(const char* setting, const QString& value) const;

    QSqlDatabase superuser_;
    QSqlDatabase station_;
};
