#pragma once

// A suite database built for one test, on the test's engine (currentEngine() unless told), with known
// test credentials, empty or filled with the demo plant:
// - embedded: a new file in a temporary folder;
// - server: a new database on the test server (see testserver.h), copied from suite_template when empty,
//   dropped with the fixture.
// Fixture rows go in through the raw connection; the code under test gets sessions on the same database.

#include "suitedb/demo.h"
#include "suitedb/schema.h"
#include "support/engine.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class SuiteDbFixture {
public:
    explicit SuiteDbFixture(Engine engine = currentEngine()); // empty suite tables
    // The demo plant (its credentials are replaced).
    explicit SuiteDbFixture(suitedb::DemoOptions demo, Engine engine = currentEngine());
    ~SuiteDbFixture();
    SuiteDbFixture(const SuiteDbFixture&) = delete;
    SuiteDbFixture& operator=(const SuiteDbFixture&) = delete;

    // User "ESTACAO", password "senha-de-teste", a 29-character role password of capitals and digits.
    static suitedb::Credentials testCredentials();

    Engine engine() const { return engine_; }
    // What a station's SERVER NAME says for this database: the file's path (embedded), or
    // "127.0.0.1:<port>/<database>" (server).
    const QString& serverName() const { return serverName_; }
    // The same; the embedded-only callers use it as the file's path.
    const QString& path() const { return serverName_; }
    const suitedb::Credentials& credentials() const { return credentials_; }
    // A temporary folder of the fixture's own, on either engine.
    QString folder() const { return dir_.path(); }

    // A plain connection for fixture rows, on which "TULKO_PEC.X" and "X" both name the suite's tables, with
    // no routines' gate, no access rules and foreign keys not enforced (a fixture may leave references
    // dangling on purpose). Embedded: main is in memory and the file is attached as TULKO_PEC. Server: the
    // superuser through the socket, search path tulko_pec, tulko, oracle, public, replica mode (which is
    // what turns the foreign keys' triggers off).
    QSqlDatabase raw() const;
    // Opens the raw connection again, as it was set up, after its server was restarted.
    void reopenRaw();

    // Runs one or more statements on the raw connection. A failure is logged with the statement and the
    // driver's message and thrown as platform::DatabaseError.
    void exec(const QString& sql) const;

    // The first column of the first row of a query on the raw connection (invalid when no row).
    QVariant scalar(const QString& sql) const;

    // A copy of the database as it stands, named as a station's SERVER NAME names it: a file in the fixture's
    // folder, or a database on the server made from this one and dropped with the fixture. No session may be
    // on the database meanwhile (the server copies only a database nobody uses): the raw connection closes
    // for the copy and opens again after it.
    QString copy();

    // A session with the test credentials, set up as the module does on connect: role enabled, language
    // settings, the given company. Closed and removed with the fixture. On the server it is the test
    // login over TCP.
    QSqlDatabase openSession(qint64 company = 1);

    // A connection of a login to the fixture's database that has run none of the set-up (no role, no
    // company): embedded, a session of suitedb::openSession; server, the login over TCP, whose search path
    // is the server's default (name the suite's routines with their schema). Throws platform::DatabaseError
    // with the database's message. Closed and removed with the fixture.
    QSqlDatabase openLogin(const QString& user, const QString& password);

    // Enables a role on a session of a login with the password given, as the module does on connect (on the
    // server: the routine called with both bound by the extended protocol). Throws platform::DatabaseError
    // with the database's message.
    static void enableRole(const QSqlDatabase& db, const QString& role, const QString& password);

private:
    void makeFolder();
    void createServerDatabase(const suitedb::DemoOptions* demo);
    void openRaw();
    void setUpServerRaw() const;

    Engine engine_;
    QTemporaryDir dir_;
    QString serverName_;
    QString serverDatabase_; // server only
    QStringList copies_;     // the server's copies, or the files of the embedded ones
    suitedb::Credentials credentials_;
    QString rawName_;
    QStringList sessionNames_;
};
