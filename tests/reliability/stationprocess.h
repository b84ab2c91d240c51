#pragma once

// A station in a process of its own, for tests that run two stations on one database. The test program
// starts itself again with "--station USER SERVER-NAME DATE ENGINE" (stationRoleRequested/runStationRole),
// the engine as "embedded" or "server", and talks to the child a line at a time through its standard input
// and output (StationProcess).
//
// Commands to the child, and its answers:
//   classify FILE     every line "BADGE AGE-CODE" of FILE: read, age typed, Enter, F12, waiting again;
//                     answers "classified DONE FAILED"
//   arm BADGE CODE    read and age typed with Enter, not confirmed yet; answers "armed" or "error TEXT"
//   fire              F12 on what is armed; answers "saved", or "box TEXT" when the confirmation showed
//                     exactly one failure box and cleared the record from the screen
//   screen            answers "screen CODE MESSAGE": the identification field and the message line
//   quit              closes the station and ends the process
// Before answering, the child checks its own key table (see checkKeyTable in stationprocess.cpp); a
// finding is answered as "error TEXT" instead.

#include "support/engine.h"

#include <QByteArray>
#include <QDate>
#include <QProcess>
#include <QString>

bool stationRoleRequested(int argc, char** argv);
int runStationRole(int argc, char** argv); // inside a QApplication

class StationProcess {
public:
    // On the database a SERVER NAME names, on the test's engine.
    StationProcess(const QString& user, const QString& serverName, const QDate& dataAbate,
                   Engine engine = currentEngine());
    ~StationProcess();
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    const QString& user() const { return user_; }
    void send(const QByteArray& command);
    // The next answer line; empty when none came within the time or the child ended.
    QByteArray answer(int ms);

private:
    QString user_;
    QProcess process_;
};
