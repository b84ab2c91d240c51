#include "session/modulesettings.h"

#include "platform/error.h"
#include "session/settingsfile.h"

#include <QDir>
#include <QStringList>

namespace session {

namespace {

const QString kSection = QStringLiteral("Database");
const QString kDriverKey = QStringLiteral("Driver");
const QString kRolePasswordKey = QStringLiteral("RolePassword");
const QString kEmbeddedDriver = QStringLiteral("QSQLITE");

[[noreturn]] void fail(const QString& message) {
    throw platform::Error(message);
}

QString driverOf(const QByteArray& ini) {
    return iniValue(ini, kSection, kDriverKey).value_or(kEmbeddedDriver);
}

bool isRolePassword(const QString& password) {
    if (password.isEmpty())
        return false;
    for (const QChar c : password)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

} // namespace

QString ModuleSettings::defaultPath() {
    const QString explicitPath = qEnvironmentVariable("CRONOLOGIA_CONFIG");
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/plontari/cronologia.ini");
}

QString ModuleSettings::configuredDriver(const QString& path) {
    try {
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
}

} // namespace session
