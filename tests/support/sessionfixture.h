#pragma once

// The module's database session on a suite database fixture, as the module builds it on DBSyncXE.

#include "session/globallibrary.h"
#include "support/engine.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class SuiteDbFixture;
namespace suitedb {
struct Credentials;
}

// A module settings file in a temporary folder, owner-only unless told otherwise, with CRONOLOGIA_CONFIG
// pointing at it while the object lives (the earlier value comes back after).
class ModuleSettingsFile {
public:
    // The INI text as given; see rolePasswordIni for the usual one.
    explicit ModuleSettingsFile(const QByteArray& ini, int mode = 0600);
    ~ModuleSettingsFile();
    ModuleSettingsFile(const ModuleSettingsFile&) = delete;
    ModuleSettingsFile& operator=(const ModuleSettingsFile&) = delete;

    static QByteArray rolePasswordIni(const QString& rolePassword,
                                      const QString& driver = QStringLiteral("QSQLITE"));
    // The settings a station on the fixture's database needs: its engine's driver, its role password.
    static QByteArray iniFor(const SuiteDbFixture& db);
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// A TGlobal_Library on the fixture's database with the fixture's login, on its engine's driver (its SERVER
// NAME is the fixture's serverName()), installed as session::Global_Library while alive. The role password
// is the fixture's unless given.
class SessionFixture {
public:
    explicit SessionFixture(const SuiteDbFixture& db, const QString& defaultCompany = QStringLiteral("1"));
    SessionFixture(const SuiteDbFixture& db, const QString& defaultCompany, const QString& rolePassword);
    // A session on a suite database made elsewhere (another process's fixture, a demo plant), named as a
    // station's SERVER NAME names it.
    SessionFixture(const QString& serverName, const suitedb::Credentials& credentials,
                   const QString& defaultCompany, Engine engine = currentEngine());
    ~SessionFixture();
    SessionFixture(const SessionFixture&) = delete;
    SessionFixture& operator=(const SessionFixture&) = delete;

    session::TGlobal_Library& library() { return *library_; }
    void connect() { library_->connect(); }
    // Makes this session the module's Global_Library (the latest fixture made is, to begin with).
    void install() { session::Global_Library = library_.get(); }

private:
    std::unique_ptr<session::TGlobal_Library> library_;
    session::TGlobal_Library* previous_;
};
