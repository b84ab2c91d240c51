#pragma once

// The suite's server routines in the embedded database, registered as SQL functions on each session's
// connection (functions belong to one connection, so every open registers them again):
//
//   SYSDATE()                         the server clock, "YYYY-MM-DD HH:MM:SS": the local clock plus the
//                                     offset stored in the database (read at each call)
//   ORA_USER()                        the session's login, upper case
//   TULKO_SET_ROLE(role, password)    enables the role TULKO_USER; a wrong password fails with ORA-01979
//   TULKO_SET_NLS_PARAMETERS()        the national-language set-up (nothing to change here)
//   TULKO_SET_EMPRESA(n), TULKO_GET_EMPRESA()   the session's company (starts at 0)
//   RETORNA_PROXIMA_PROCEDENCIA(id_registro_abate, ponto, motivo, n, tipo, id_procedencia)
//                                     the destination a record moves to from id_procedencia under the
//                                     motive, from the next-destination table; NULL when there is none
//   DECODE(expr, search, result, ..., [default]), NVL(a, b)   as Oracle's (NULL matches NULL)
//   MONTHS_BETWEEN(d1, d2)            as Oracle's, on ISO date texts
//   ORA_CONCAT(a, b, ...)             Oracle's ||: NULL is the empty text, numbers written as Oracle does
//   UPPER(text), LOWER(text)          every letter converted, accented ones too
//
// As in Oracle, an empty text counts as NULL in DECODE, NVL and ORA_CONCAT.

#include <QString>

#include <memory>

struct sqlite3;

namespace suitedb {

struct SessionState;

// Registers the routines on an open connection. The state is shared by them and freed when the
// connection closes.
void registerRoutines(sqlite3* db, const std::shared_ptr<SessionState>& state);

// Sets the server clock of a suite database apart from the local clock: SYSDATE of every session on
// that file then reads the local clock plus this many seconds.
void setServerClockOffset(const QString& path, qint64 seconds);

} // namespace suitedb
