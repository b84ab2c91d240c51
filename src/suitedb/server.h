#pragma once

// The suite database on a PostgreSQL server (with the orafce extension): the same tables, indexes and
// demo plant as the embedded database, and the suite's routines as server routines. What a station sees:
//
// - schema tulko_pec: the suite's tables and the traceability view, names unquoted (lower case), with
//   Oracle-like types: NUMERIC(p[,s]) where the suite has NUMBER, VARCHAR(n) for VARCHAR2, DATE for the
//   day columns (slaughter date, birth date), TIMESTAMP(0) for the classification time; the history key
//   from the sequence tulko_pec.sq_historico_anomalia; the support tables relogio_servidor,
//   papel_banco and proxima_procedencia;
// - schema tulko, routines:
//     tulko.set_role(role, password)    checks the role's password (ORA-01979 when wrong), then
//                                       SET ROLE for the rest of the session; membership gates it
//     tulko.set_nls_parameters()        the session's settings: ISO dates, the search path
//                                       "tulko, oracle, public, pg_catalog" (DUAL, NVL, DECODE and
//                                       MONTHS_BETWEEN from orafce), and the session's own key table
//                                       pg_temp.clausula_in (chave, numero, data, caracter)
//     tulko.set_empresa(n), tulko.get_empresa()   the session's company (0 before it is set)
//     tulko.sysdate()                   the server clock plus the offset of relogio_servidor, to the second
//   and tulko_pec.retorna_proxima_procedencia(id_registro_abate, ponto, motivo, n, tipo, id_procedencia),
//   the next destination, as in the embedded database;
// - roles: tulko_user (no login) holds the station's privileges; each station login is an upper-case
//   server role (created quoted, as Oracle names are), NOINHERIT and a member of tulko_user, so it reaches
//   the tables only after tulko.set_role.
//
// Every function takes an open QPSQL connection of a superuser (or the database's owner with CREATEROLE)
// to the database it works on, and throws platform::DatabaseError with the server's message on failure.

#include "suitedb/demo.h"
#include "suitedb/schema.h"

#include <QSqlDatabase>

namespace suitedb::server {

// Creates the suite's objects in an empty database (extensions orafce and pgcrypto included) and the
// roles: tulko_user, and the login of the credentials (its password set when it exists already, as
// roles belong to the whole server). One transaction: on failure the database is left as it was.
void create(QSqlDatabase admin, const Credentials& credentials);

// create(), then the demo plant of the options, in one transaction.
void generateDemo(QSqlDatabase admin, const DemoOptions& options);

// Makes tulko.sysdate() run this many seconds from the server's own clock.
void setServerClockOffset(QSqlDatabase admin, qint64 seconds);

// Adds a station login (a member of tulko_user), or sets the password of an existing one.
void addUser(QSqlDatabase admin, const QString& user, const QString& password);

} // namespace suitedb::server
