#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// A statement with its named parameters (":NAME") replaced by positional markers, outside string literals,
// quoted identifiers and comments. Names compare without regard to letter case; a name may occur twice.
struct PositionalSql {
    QString text;            // the statement with "?" in place of each parameter
    QStringList occurrences; // parameter name (upper case) of each "?", in order
    QStringList names;       // distinct parameter names (upper case), in order of first occurrence
};

PositionalSql toPositional(const QString& sql);

} // namespace platform
