#pragma once

#include <QString>
#include <QStringList>

// What the host was asked to do, from its command line and environment.
struct HostOptions {
    QString modulePath;
    QString database;   // "SERVER NAME": the suite database file (embedded) or the Oracle server's name
    QString user;       // "USER NAME"
    QString password;   // "PASSWORD", from CRONOLOGIA_PASSWORD or the login box (never the command line)
    qint64 company = 1; // "DEFAULT COMPANY" and the company of SetEmpresa
    bool companyGiven = false;
    bool modal = true;
    bool demo = false;
    bool login = false;    // no password in the environment: the operator logs in
    int closeAfterMs = -1; // closes the station windows after this long (unattended runs); -1: never
    QString printOnly;     // --help or --version: the text to print instead of running
};

// Reads the options; throws HostError for a bad command line. Needs no application object, so that help,
// version and errors come out where there is no display. The module path stays empty unless given: see
// defaultModulePath.
HostOptions parseHostOptions(const QStringList& arguments);

// Next to the host, or where the build tree puts the module. Needs the application object.
QString defaultModulePath();

// The parameter text of DBSyncXE: CR LF lines NAME=value. Throws HostError for a value that holds a line
// break (it would add lines of its own).
QByteArray connectionText(const HostOptions& options);
