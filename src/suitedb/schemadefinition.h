#pragma once

// The embedded suite database's tables, as one script, and the names the rest of suitedb relies on.

#include <QStringList>

namespace suitedb::schema {

// Creates every table, index and view of a new suite database file (run inside one transaction).
extern const char* const kCreateScript;

// Tables and views a file must hold to be a suite database.
const QStringList& requiredObjects();

// The database's own support tables.
inline constexpr char kClockTable[] = "RELOGIO_SERVIDOR"; // server clock offset
inline constexpr char kUserTable[] = "USUARIO_BANCO";     // logins
inline constexpr char kRoleTable[] = "PAPEL_BANCO";       // role passwords
inline constexpr char kNextDestinationTable[] = "PROXIMA_PROCEDENCIA";

inline constexpr char kRoleName[] = "TULKO_USER";

} // namespace suitedb::schema
