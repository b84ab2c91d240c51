#pragma once

// The suite database on a PostgreSQL server (with the orafce extension): the same tables, indexes and
// demo plant as the embedded database, and the suite's routines as server routines. What a station sees:
//
// - schema tulko_pec: the suite's tables and the traceability view, names unquoted (lower case), with
//   Oracle-like types: NUMERIC(p[,s]) where the suite has NUMBER, VARCHAR(n) for VARCHAR2, DATE for the
//   day columns (slaughter date, birth date), TIMESTAMP(0) for the classification time; the history key
//   from the sequence tulko_pec.sq_historico_anomalia (the station calls nextval; the column's default is
//   the same sequence, for rows written without a key); the support tables relogio_servidor,
//   papel_banco and proxima_procedencia;
// - schema tulko, routines:
//     CALL tulko.set_role(role, password)   checks the role's password (ORA-01979 when wrong, ORA-01924
//                                       for a role without one, ORA-28000 for a login refused after five
//                                       failures in a row), then SET ROLE for the rest of the session; a
//                                       procedure that commits the check's outcome before it tells it, so it
//                                       must be called on its own (not inside a transaction block); its
//                                       parts papel_confere, papel_concede, papel_devolve belong to the
//                                       gatekeeper role tulko_porteiro
//     tulko.set_nls_parameters()        the session's settings: ISO dates, the search path
//                                       "tulko, oracle, public, pg_catalog" (DUAL, NVL, DECODE and
//                                       MONTHS_BETWEEN from orafce; with it, DATE '...' is orafce's date,
//                                       a timestamp(0)), and the session's own key table
//                                       pg_temp.clausula_in (chave, numero, data, caracter), usable by the
//                                       login and by tulko_user whether called before or after set_role
//     tulko.set_empresa(n), tulko.get_empresa()   the session's company (0 before it is set; a fraction
//                                       fails with ORA-06502)
//     tulko.sysdate()                   the server clock plus the offset of relogio_servidor, to the second
//                                       (the transaction's start, in the server's own time zone: a
//                                       station's session works in the station's zone)
//     tulko.months_between(d1, d2)      Oracle's MONTHS_BETWEEN, the time of day in its fraction (orafce's
//                                       drops it), which MONTHS_BETWEEN of a timestamp or a text finds
//   and tulko_pec.retorna_proxima_procedencia(id_registro_abate, ponto, motivo, n, tipo, id_procedencia),
//   the next destination, as in the embedded database;
// - roles: tulko_user (no login) may read the suite's tables and the view (not relogio_servidor, nor
//   papel_banco and the gate's tables), update registro_abate, insert into and delete from
//   historico_anomalia, use the sequence and run the routines; tulko_porteiro (no login) owns the role's
//   gate and may grant tulko_user; each station login is an upper-case server role (created quoted, as
//   Oracle names are), NOINHERIT and no member of tulko_user: it takes the role only through
//   tulko.set_role, which makes it a member for the instant of its SET ROLE. On its own a login may run
//   the routines of schema tulko and nothing else of the suite. In each database a login gets the bounds
//   that end the session of a station that vanished (script::kStationSessionBounds).
//
// Every function takes an open QPSQL connection of a superuser (or the database's owner with CREATEROLE,
// orafce installed already) to the database it works on, and throws platform::DatabaseError with the
// server's message on failure (platform::Error for a bad login name or an empty password).

#include "suitedb/demo.h"
#include "suitedb/schema.h"

#include <QDate>
#include <QSqlDatabase>

namespace suitedb::server {

// Creates the suite's objects in an empty database (extensions orafce and pgcrypto included, in schema
// public when missing) and the roles: tulko_user, and the login of the credentials (its password set when
// it exists already, as roles belong to the whole server). A database that holds schema tulko or tulko_pec
// is refused. One transaction: on failure the database is left as it was.
void create(QSqlDatabase admin, const Credentials& credentials);

// create(), then the demo plant of the options (the embedded generator's rows, loaded with COPY, then
// ANALYZE), in one transaction.
void generateDemo(QSqlDatabase admin, const DemoOptions& options);

// Moves a demo made on an earlier day to today, as suitedb::moveDemoToToday does the embedded one: every
// slaughter day and every DIA birth date by the days from the demo's last slaughter day to today, so that
// its animals keep their ages and its classifications their time. Answers the days moved (0 when the last
// day is today or later, and nothing moves). One transaction.
int moveDemoToToday(QSqlDatabase admin, const QDate& today);

// Makes tulko.sysdate() run this many seconds from the server's own clock.
void setServerClockOffset(QSqlDatabase admin, qint64 seconds);

// Adds a station login, or sets the password of an existing one (and takes back a membership of
// tulko_user that an older version gave it).
void addUser(QSqlDatabase admin, const QString& user, const QString& password);

} // namespace suitedb::server
