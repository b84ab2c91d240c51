/*
 * Merges the machine's settings with those of the user, and remembers who logged in last. Both
 * files go through readInto into one HostSettings, the user's second, so that its values replace
 * the machine's. Writing touches the user's file only.
 */
#include "hostsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kFileName = QStringLiteral("cronologia-host.ini");

// A missing file, an empty text or a company that is no number leaves the earlier value: Company=3
// for the machine and Company=abc for the user gives 3.
void readInto(const QString& path, HostSettings& settings, bool withUser) {
    if (!QFileInfo(path).isFile())
        return;
    const QSettings file(path, QSettings::IniFormat);
    const QString database = file.value(QStringLiteral("Station/Database")).toString().trimmed();
    if (!database.isEmpty())
        settings.database = database;
    bool ok = false;
    const qint64 company = file.value(QStringLiteral("Station/Company")).toString().toLongLong(&ok);
    if (ok)
        settings.company = company;
    const QString user = file.value(QStringLiteral("Station/User")).toString().trimmed();
    if (withUser && !user.isEmpty())
        settings.lastUser = user;
}

} // namespace

QString systemHostSettingsPath() {
    return QStringLiteral("/etc/plontari/") + kFileName;
}

QString userHostSettingsPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config) + QStringLiteral("/plontari/") + kFileName;
}

HostSettings loadHostSettings() {
    HostSettings settings;
    readInto(systemHostSettingsPath(), settings, false);
    readInto(userHostSettingsPath(), settings, true);
    return settings;
}

void saveLastUser(const QString& user) {
    const QString path = userHostSettingsPath();
    QDir().mkpath(QFileInfo(path).path());
    {
        // setValue changes this one key and keeps the others. The block ends the QSettings object,
        // so its writing is over before the permissions are set.
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QStringLiteral("Station/User"), user);
        file.sync();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
