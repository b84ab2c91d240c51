#pragma once

#include <QString>

#include <optional>

namespace session {

// A value for the server driver's connect options, quoted as libpq reads a value in its connection text:
// in single quotes, with "\" and "'" escaped by a backslash. Qt's driver turns every ";" of the options
// into a blank and pastes the rest into that text as it is, so a quoted value is the only safe way for a
// path with blanks or quotes, and one with ";" cannot be said at all (it would reach libpq with a blank in
// its place). Nothing for such a value, or one with a control character (a NUL would cut the text short).
std::optional<QString> quotedConnectOption(const QString& value);

} // namespace session
