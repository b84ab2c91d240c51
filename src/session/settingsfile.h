#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace session {

// The module's settings file holds the role's password, so it is read only when it is a regular file of
// this user that nobody else can read or write. The path is checked before it is opened and the open file
// again after, and the open does not block: a FIFO, a device, a folder or a file swapped in between is
// refused with a message naming the path, never waited on. At most 64 KiB are read; a larger file is
// refused. Throws platform::Error.
QByteArray readSettingsFile(const QString& path);

// The value of `key` in `[section]` of INI text (UTF-8): names match without regard to letter case; the
// value is trimmed, a value in double quotes loses them, and anything after an unquoted ";" is a comment,
// as are lines starting with ";" or "#". A key given twice keeps its last value. Nothing when absent.
std::optional<QString> iniValue(const QByteArray& text, QStringView section, QStringView key);

} // namespace session
