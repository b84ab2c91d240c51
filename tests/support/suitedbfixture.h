#pragma once

// A suite database built for one test: a new file in a temporary folder, created with known test
// credentials, optionally filled with the demo plant. Fixture rows go in through the raw connection;
// the code under test gets sessions (suitedb::openSession) on the same file.

#include "suitedb/demo.h"
#include "suitedb/schema.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class SuiteDbFixture {
public:
    SuiteDbFixture();                                   // empty suite tables
    explicit SuiteDbFixture(suitedb::DemoOptions demo); // the demo plant (its credentials are replaced)
    ~SuiteDbFixture();
    SuiteDbFixture(const SuiteDbFixture&) = delete;
    SuiteDbFixture& operator=(const SuiteDbFixture&) = delete;

    // User "ESTACAO", password "senha-de-teste", a 29-character role password of capitals and digits.
    static suitedb::Credentials testCredentials();

    const QString& path() const { return path_; }
    const suitedb::Credentials& credentials() const { return credentials_; }
    QString folder() const { return dir_.path(); }

    // A plain connection to the file for fixture rows: main is in memory and the file is attached as
    // TULKO_PEC, so "TULKO_PEC.X" and "X" both name the suite's tables. No routines, no access rules,
    // foreign keys not enforced (a fixture may leave references dangling on purpose).
    QSqlDatabase raw() const;

    // Runs one or more statements on the raw connection. A failure is logged with the statement and the
    // driver's message and thrown as platform::DatabaseError.
    void exec(const QString& sql) const;

    // The first column of the first row of a query on the raw connection (invalid when no row).
    QVariant scalar(const QString& sql) const;

    // A session on the file with the test credentials, set up as the module does on connect: role
    // enabled, language settings, the given company. Closed and removed with the fixture.
    QSqlDatabase openSession(qint64 company = 1);

private:
    void openRaw();

    QTemporaryDir dir_;
    QString path_;
    suitedb::Credentials credentials_;
    QString rawName_;
    QStringList sessionNames_;
};
