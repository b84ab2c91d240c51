#pragma once

#include <QString>

namespace platform {

enum class Dialect { Oracle, SQLite };

// One statement of the catalog: the Oracle text exactly as the suite runs it, and an SQLite text with the
// same meaning and the same named parameters, for the embedded database.
struct Statement {
    const char* name;
    QString oracle;
    QString sqlite;

    const QString& text(Dialect dialect) const { return dialect == Dialect::Oracle ? oracle : sqlite; }
};

} // namespace platform
