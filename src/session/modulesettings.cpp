#include "session/modulesettings.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

namespace session {

namespace {

const QString kDriverKey = QStringLiteral("Database/Driver");
const QString kRolePasswordKey = QStringLiteral("Database/RolePassword");
const QString kEmbeddedDriver = QStringLiteral("QSQLITE");

[[noreturn]] void fail(const QString& message) {
    throw platform::Error(message);
}

// The file holds a secret: it must be a regular file of this user that nobody else can read or write.
void checkOwnerOnly(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        fail(QStringLiteral("Arquivo de configuração do módulo não encontrado: %1").arg(path));
    if (!S_ISREG(st.st_mode))
        fail(QStringLiteral("O arquivo de configuração do módulo não é um arquivo comum: %1").arg(path));
    if (st.st_uid != ::geteuid())
        fail(QStringLiteral("O arquivo de configuração do módulo pertence a outro usuário: %1").arg(path));
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        fail(QStringLiteral("O arquivo de configuração do módulo guarda uma senha e não pode ser acessível "
                            "a outros usuários (permissões %1; use chmod 600): %2")
                 .arg(st.st_mode & 0777, 3, 8, QChar(u'0'))
                 .arg(path));
}

// QSettings reads a value with commas as a list; the settings here are single texts.
QString textValue(const QSettings& ini, const QString& key) {
    const QVariant v = ini.value(key);
    return (v.metaType().id() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString())
        .trimmed();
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
    if (!QFileInfo::exists(path))
        return kEmbeddedDriver;
    const QSettings ini(path, QSettings::IniFormat);
    return ini.contains(kDriverKey) ? textValue(ini, kDriverKey) : kEmbeddedDriver;
}

ModuleSettings ModuleSettings::load(const QString& path) {
    checkOwnerOnly(path);
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        fail(QStringLiteral("Não foi possível ler o arquivo de configuração do módulo: %1").arg(path));
    ModuleSettings settings;
    settings.driver = ini.contains(kDriverKey) ? textValue(ini, kDriverKey) : kEmbeddedDriver;
    settings.rolePassword = textValue(ini, kRolePasswordKey);
    if (settings.rolePassword.isEmpty())
        fail(QStringLiteral("A senha do papel do banco de dados (RolePassword, seção [Database]) não está "
                            "configurada em %1")
                 .arg(path));
    settings.check();
    return settings;
}

void ModuleSettings::check() const {
    if (driver != QLatin1String("QSQLITE") && driver != QLatin1String("QOCI") &&
        driver != QLatin1String("QODBC"))
        fail(QStringLiteral("Driver de banco de dados não suportado na configuração do módulo: \"%1\" "
                            "(use QSQLITE, QOCI ou QODBC)")
                 .arg(driver));
    if (!isRolePassword(rolePassword))
        fail(QStringLiteral("A senha do papel do banco de dados na configuração do módulo é inválida: "
                            "só pode ter letras maiúsculas e dígitos"));
}

} // namespace session
