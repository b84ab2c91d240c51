#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// The permission bits of what is at the path (set-id and sticky bits included), of the link itself when it
// is one; 0 when there is nothing.
inline mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}
