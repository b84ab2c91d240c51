#pragma once

#include "platform/error.h"
#include "platform/readersettings.h"

#include <QString>

namespace platform {

// The reader's settings file, kept in the work directory.
inline constexpr char portIniFileName[] = "PORT.INI";
// The section that holds the reader's settings in it.
inline constexpr char portIniSection[] = "ComPort";

// The settings file is read byte-wise: at most this much of it; anything beyond counts as absent.
inline constexpr qint64 portIniMaxSize = 64 * 1024;

// A settings file that another user owns or may change: the port it names could be anyone's terminal, so it
// is not read.
class UntrustedPortIni : public Error {
public:
    using Error::Error;
};

// Reads the section ComPort of the file over `base`: a key that is missing, or holds a value that is not one
// of its spellings, keeps the value of `base`; a missing, unreadable or empty file gives `base` unchanged. An
// empty Port names no port and is ignored. Section and key names match without regard to letter case; values
// ignore blanks around them and one pair of quotes. CustomBaudRate is read only when BaudRate is "Custom". A
// UTF-8 byte-order mark at the start of the file is not part of its first line.
// Throws UntrustedPortIni for a file that is not this user's own or that group or others may write, and
// platform::Error for a port name with a control character (the same refusal as writePortIni's).
ComPortSettings readPortIni(const QString& path, const ComPortSettings& base = {});

// Writes the settings into the section ComPort of the file: each key is rewritten where it stands, a key
// missing from the section is added at its end, a file without the section gets it appended, and every
// other line (other sections, comments, other keys, line endings, a byte-order mark) is kept byte for byte.
// The file is replaced atomically, readable and writable by its owner only. Throws platform::Error when it
// cannot be read or written, when it is larger than portIniMaxSize (it would lose its tail), or when the port
// name holds a control character (it would break the file's lines).
void writePortIni(const QString& path, const ComPortSettings& settings);

// Puts a new file of this user in the place of whatever is at the path (another user's file included), with
// only the section ComPort and these settings. Throws platform::Error as writePortIni does.
void replacePortIni(const QString& path, const ComPortSettings& settings);

} // namespace platform
