#pragma once

// The suite database's objects on the server, as scripts run in this order inside one transaction, with
// search_path "pg_catalog, public" (pg_catalog first, so DATE is the server's own type and not orafce's).

namespace suitedb::server::script {

// Schema tulko_pec: the tables with their keys and checks, the traceability view, the history sequence,
// the support tables.
extern const char* const kTables;

// The foreign keys and the lookup indexes. Apart from the tables so that a bulk load can come in between:
// a key checked once over the loaded rows costs far less than a check per row, an index built once less
// than an index kept up row by row.
extern const char* const kReferencesAndIndexes;

// Schema tulko and the routines.
extern const char* const kRoutines;

// The role tulko_user and what it may touch; no privilege for anyone else.
extern const char* const kPrivileges;

// What a login may do on its own in this database: %1 stands for its quoted name.
extern const char* const kLoginPrivileges;

// The settings of a station login's sessions in this database that end the session of a station that
// vanished (its PC off, its link cut) and with it the locks it held.
extern const char* const kStationSessionBounds[6];

} // namespace suitedb::server::script
