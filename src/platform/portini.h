#pragma once

#include "platform/readersettings.h"

#include <QString>

namespace platform {

// The reader's settings file, kept in the work directory.
inline constexpr char portIniFileName[] = "PORT.INI";
// The section that holds the reader's settings in it.
inline constexpr char portIniSection[] = "ComPort";

// The settings file is read byte-wise: at most this much of it; anything beyond counts as absent.
inline constexpr qint64 portIniMaxSize = 64 * 1024;

// Reads the section ComPort of the file over `base`: a key that is missing, or holds a value that is not one
// of its spellings, keeps the value of `base`; a missing, unreadable or empty file gives `base` unchanged. An
// empty Port names no port and is ignored. Section and key names match without regard to letter case; values
// ignore blanks around them and one pair of quotes. CustomBaudRate is read only when BaudRate is "Custom".
ComPortSettings readPortIni(const QString& path, const ComPortSettings& base = {});

// Writes the settings into the section ComPort of the file: each key is rewritten where it stands, a key
// missing from the section is added at its end, a file without the section gets it appended, and every
// other line (other sections, comments, other keys, line endings) is kept byte for byte. The file is
// replaced atomically. Throws platform::Error when it cannot be read or written, when it is larger than
// portIniMaxSize (it would lose its tail), or when the port name holds a control character (it would break
// the file's lines).
void writePortIni(const QString& path, const ComPortSettings& settings);

} // namespace platform
