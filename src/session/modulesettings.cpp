/*
 * Turns the settings file's INI text into a ModuleSettings and refuses values that do not pass its
 * tests. load() reads the file once, picks the keys out of the same bytes with iniValue and ends
 * with check(), which can also be run on settings built in code. configuredDriver() is the lenient
 * path: it looks at the driver key alone and falls back to the embedded driver when the file is
 * refused. Refusals are platform::Error with a message for the user, and none of them quotes the
 * role password.
 */
#include "session/modulesettings.h"

#include "platform/error.h"
#include "session/connectoption.h"
#include "session/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace session {

namespace {

const QString kSection = QStringLiteral("Database");
const QString kDriverKey = QStringLiteral("Driver");
const QString kRolePasswordKey = QStringLiteral("RolePassword");
const QString kSslModeKey = QStringLiteral("SslMode");
const QString kSslRootCertKey = QStringLiteral("SslRootCert");
const QString kEmbeddedDriver = QStringLiteral("QSQLITE");
const QString kServerDriver = QStringLiteral("QPSQL");

[[noreturn]] void fail(const QString& message) {
    throw platform::Error(message);
}

// The fallback covers a missing key only: "Driver=" with nothing after it yields an empty name,
// which check() refuses as unsupported.
QString driverOf(const QByteArray& ini) {
    return iniValue(ini, kSection, kDriverKey).value_or(kEmbeddedDriver);
}

bool isRolePassword(const QString& password) {
    if (password.isEmpty())
        return false;
    // Plain ASCII ranges rather than QChar::isUpper or isDigit, which would also let through
    // letters such as "É" and digits of other scripts.
    for (const QChar c : password)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

// The comparison is case-sensitive, so "Require" is refused. An empty mode passes, because
// serverSslMode then chooses one by the host.
void checkSslMode(const QString& mode) {
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    if (!mode.isEmpty() && !modes.contains(mode))
        fail(QStringLiteral("Modo de TLS inválido na configuração do módulo (SslMode, seção [Database]): "
                            "\"%1\". Use disable, allow, prefer, require, verify-ca ou verify-full.")
                 .arg(mode.left(120)));
}

// libpq reads the file when it connects; a path it would take from the working folder, or one it would
// find nothing at, is better refused now, with the key, than met later in a TLS error.
void checkSslRootCert(const QString& path) {
    if (path.isEmpty())
        return;
    const QString what = QStringLiteral("O certificado raiz na configuração do módulo (SslRootCert, seção "
                                        "[Database])");
    if (!quotedConnectOption(path))
        fail(QStringLiteral("%1 tem no caminho um \";\" ou um caractere de controle, que a conexão não "
                            "aceita: %2")
                 .arg(what, path.left(250)));
    if (QDir::isRelativePath(path))
        fail(QStringLiteral("%1 precisa de um caminho absoluto: %2").arg(what, path));
    // QFileInfo follows symbolic links: a link to a regular file passes, and one whose target is
    // gone counts as not existing.
    const QFileInfo info(path);
    if (!info.exists())
        fail(QStringLiteral("%1 não existe: %2").arg(what, path));
    if (!info.isFile())
        fail(QStringLiteral("%1 não é um arquivo comum: %2").arg(what, path));
    // Opening the file shows whether this process can read it and supplies the system's reason for
    // the message; the file closes again when the function returns.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1 não pode ser lido: %2 (%3)").arg(what, path, file.errorString()));
}

} // namespace

QString ModuleSettings::defaultPath() {
    const QString explicitPath = qEnvironmentVariable("CRONOLOGIA_CONFIG");
    // A variable that is set but empty counts as unset. A path given here is used as it stands,
    // even a relative one.
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative base is ignored, as the XDG rules ask, so XDG_CONFIG_HOME=conf still leads to
    // ~/.config/plontari/cronologia.ini.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/plontari/cronologia.ini");
}

QString ModuleSettings::configuredDriver(const QString& path) {
    try {
        // The name comes back unchecked; only check() compares it with the supported drivers.
        return driverOf(readSettingsFile(path));
    } catch (const platform::Error&) {
        return kEmbeddedDriver; // load() refuses the file, with the reason, when the module connects
    }
}

ModuleSettings ModuleSettings::load(const QString& path) {
    const QByteArray ini = readSettingsFile(path);
    ModuleSettings settings;
    settings.driver = driverOf(ini);
    settings.rolePassword = iniValue(ini, kSection, kRolePasswordKey).value_or(QString());
    settings.sslMode = iniValue(ini, kSection, kSslModeKey).value_or(QString());
    settings.sslRootCert = iniValue(ini, kSection, kSslRootCertKey).value_or(QString());
    // check() would refuse an empty password too, but as one with invalid characters; testing it
    // here lets the message name the key and the file.
    if (settings.rolePassword.isEmpty())
        fail(QStringLiteral("A senha do papel do banco de dados (RolePassword, seção [Database]) não está "
                            "configurada em %1")
                 .arg(path));
    settings.check();
    return settings;
}

void ModuleSettings::check() const {
    static const QStringList supported{QStringLiteral("QSQLITE"), QStringLiteral("QPSQL"),
                                       QStringLiteral("QOCI"), QStringLiteral("QODBC")};
    if (!supported.contains(driver))
        fail(QStringLiteral("Driver de banco de dados não suportado na configuração do módulo: \"%1\" "
                            "(use QSQLITE, QPSQL, QOCI ou QODBC)")
                 .arg(driver));
    if (!isRolePassword(rolePassword))
        fail(QStringLiteral("A senha do papel do banco de dados na configuração do módulo é inválida: "
                            "só pode ter letras maiúsculas e dígitos"));
    // The TLS keys are tested for QPSQL alone, so a stale SslMode or certificate path does not
    // stop a module that uses another driver.
    if (driver == kServerDriver) {
        checkSslMode(sslMode);
        checkSslRootCert(sslRootCert);
    }
}

} // namespace session
