#pragma once

#include <QString>
#include <QStringList>

// What the host was asked to do, from its command line and environment.
struct HostOptions {
    QString modulePath;
    QString database;   // "SERVER NAME": the suite database file (embedded) or the Oracle server's name
    QString user;       // "USER NAME"
    QString password;   // "PASSWORD", from CRONOLOGIA_PASSWORD only (never the command line)
    qint64 company = 1; // "DEFAULT COMPANY" and the company of SetEmpresa
    bool companyGiven = false;
    bool modal = true;
    bool demo = false;
    int closeAfterMs = -1; // closes the station windows after this long (unattended runs); -1: never
};

// Reads the options; throws HostError for a bad command line. Prints the help and exits for --help.
HostOptions parseHostOptions(const QStringList& arguments);

// The parameter text of DBSyncXE: CR LF lines NAME=value. Throws HostError for a value that holds a line
// break (it would add lines of its own).
QByteArray connectionText(const HostOptions& options);
