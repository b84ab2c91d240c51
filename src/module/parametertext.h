#pragma once

#include <QString>
#include <QStringView>

namespace module {

// The value of a name in the host's connection text: lines (ended by CR LF, a lone CR or a lone LF) of the
// form NAME=value. A line's name is the text before its first "=" (lines without one are skipped); it
// matches without regard to letter case but otherwise exactly (nothing is trimmed); the value is the rest
// of the line, further "=" included; the first matching line wins; a missing name gives an empty value.
QString parameterValue(QStringView text, QStringView name);

} // namespace module
