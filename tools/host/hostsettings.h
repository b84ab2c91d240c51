#pragma once

#include <QString>

#include <optional>

// The host's own settings, so that an operator's station needs no options: the suite database it connects
// to and the company, for every user of the machine in /etc/plontari/cronologia-host.ini, with each user's
// own file ($XDG_CONFIG_HOME/plontari/cronologia-host.ini, else ~/.config/...) over it, section [Station],
// keys Database and Company; and the user who logged in last (User, the user's file only). Never a password.
struct HostSettings {
    QString database;
    std::optional<qint64> company;
    QString lastUser;
};

HostSettings loadHostSettings();
// Remembers the user name in the user's own file, made readable by its owner only.
void saveLastUser(const QString& user);
QString userHostSettingsPath();
QString systemHostSettingsPath();
