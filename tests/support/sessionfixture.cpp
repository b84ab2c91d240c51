/*
 * Puts process-wide state in place for a test and gives the earlier state back on destruction: the
 * CRONOLOGIA_CONFIG variable for a settings file, the Global_Library pointer for a session. The
 * session constructors delegate down to the one that takes a server name and credentials, which
 * builds and installs the library. Since each object restores what it found, nested ones must end
 * in reverse order of creation.
 */
#include "support/sessionfixture.h"

#include "platform/error.h"
#include "support/suitedbfixture.h"

#include <QFile>

// The variable is set last, so a failed write throws with the environment still unchanged.
ModuleSettingsFile::ModuleSettingsFile(const QByteArray& ini, int mode)
    : path_(dir_.filePath(QStringLiteral("cronologia.ini"))), previous_(qgetenv("CRONOLOGIA_CONFIG")),
      hadPrevious_(qEnvironmentVariableIsSet("CRONOLOGIA_CONFIG")) {
    QFile file(path_);
    if (!dir_.isValid() || !file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size())
        throw platform::Error(QStringLiteral("Cannot write the module settings file %1").arg(path_));
    file.close();
    QFile::Permissions permissions;
    const std::pair<int, QFile::Permission> bits[] = {
        {0400, QFile::ReadOwner}, {0200, QFile::WriteOwner}, {0100, QFile::ExeOwner},
        {0040, QFile::ReadGroup}, {0020, QFile::WriteGroup}, {0010, QFile::ExeGroup},
        {0004, QFile::ReadOther}, {0002, QFile::WriteOther}, {0001, QFile::ExeOther}};
    // Maps Unix mode bits to Qt's flags one by one: 0600 holds 0400 and 0200, giving ReadOwner and
    // WriteOwner.
    for (const auto& [bit, permission] : bits)
        if (mode & bit)
            permissions |= permission;
    // Permissions come after writing and closing, so a mode without a write bit, such as 0400, can
    // still be given.
    QFile::setPermissions(path_, permissions);
    qputenv("CRONOLOGIA_CONFIG", QFile::encodeName(path_));
}

ModuleSettingsFile::~ModuleSettingsFile() {
    if (hadPrevious_)
        qputenv("CRONOLOGIA_CONFIG", previous_);
    else
        qunsetenv("CRONOLOGIA_CONFIG");
}

QByteArray ModuleSettingsFile::rolePasswordIni(const QString& rolePassword, const QString& driver) {
    return QStringLiteral("[Database]\nDriver=%1\nRolePassword=%2\n").arg(driver, rolePassword).toUtf8();
}

QByteArray ModuleSettingsFile::iniFor(const SuiteDbFixture& db) {
    return rolePasswordIni(db.credentials().rolePassword, driverOf(db.engine()));
}

SessionFixture::SessionFixture(const SuiteDbFixture& db, const QString& defaultCompany)
    : SessionFixture(db, defaultCompany, db.credentials().rolePassword) {}

SessionFixture::SessionFixture(const SuiteDbFixture& db, const QString& defaultCompany,
                               const QString& rolePassword)
    : SessionFixture(db.serverName(),
                     suitedb::Credentials{db.credentials().user, db.credentials().password, rolePassword},
                     defaultCompany, db.engine()) {}

// previous_ is read before install() replaces the global pointer.
SessionFixture::SessionFixture(const QString& serverName, const suitedb::Credentials& credentials,
                               const QString& defaultCompany, Engine engine)
    : library_(std::make_unique<session::TGlobal_Library>(
          session::ModuleSettings{driverOf(engine), credentials.rolePassword})),
      previous_(session::Global_Library) {
    library_->params().databaseName = serverName;
    library_->params().userName = credentials.user;
    library_->params().password = credentials.password;
    library_->setParam(QLatin1String(session::kDefaultCompanyParam), defaultCompany);
    install();
}

// If another session has been installed since, the global pointer is not this object's to change
// and stays as it is.
SessionFixture::~SessionFixture() {
    if (session::Global_Library == library_.get())
        session::Global_Library = previous_;
}
