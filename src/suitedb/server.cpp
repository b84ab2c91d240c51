/*
 * Builds and maintains the suite's objects on a PostgreSQL server through an administrator's
 * connection. Creation and the demo share one routine for the tables, routines, privileges and
 * first login, then add foreign keys and indexes last, the demo loading its rows in between. First
 * set-up and later additions also share the code that makes a login. Apart from the clock setting,
 * a single UPDATE, the public operations each run in one transaction that rolls back unless its
 * commit is reached.
 */
#include "suitedb/server.h"

#include "platform/error.h"
#include "suitedb/credentialrules.h"
#include "suitedb/demoplant.h"
#include "suitedb/serverconnection.h"
#include "suitedb/serverdemo.h"
#include "suitedb/serverscripts.h"

namespace suitedb::server {

namespace {

// An extension installed earlier may live outside public, as CREATE EXTENSION IF NOT EXISTS leaves
// it where it is. The name comes back quoted, ready to join into SQL.
QByteArray pgcryptoSchema(Connection& c) {
    const std::optional<QByteArray> schema =
        c.value("SELECT n.nspname FROM pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace n "
                "ON n.oid = e.extnamespace WHERE e.extname = 'pgcrypto'");
    if (!schema)
        throw platform::DatabaseError(QStringLiteral("The extension pgcrypto is missing"));
    return c.identifier(*schema);
}

void requireSuite(Connection& c) {
    if (!c.value("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = 'tulko_pec'"))
        throw platform::DatabaseError(
            QStringLiteral("The database holds no suite database (schema tulko_pec)"));
}

// The login: a server role of the upper-case name, created when missing (roles belong to the whole server,
// so another database may have made it), its password set, no member of tulko_user (the role's password
// check alone lends it the role), allowed the routines of a session in this database, and given there the
// bounds that free the session of a station that vanished. The password goes as a SCRAM verifier made here.
void setLogin(Connection& c, const QString& user, const QString& password) {
    checkUserName(user);
    checkPassword(password, "user's password");
    const QByteArray name = user.toUpper().toUtf8();
    const QByteArray role = c.identifier(name);
    // The catalogue stores the bare name, so the unquoted form is compared here; the quoted one is
    // for SQL text.
    const bool exists = c.value("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1", {name}).has_value();
    c.exec((exists ? "ALTER ROLE " : "CREATE ROLE ") + role + " LOGIN NOINHERIT PASSWORD " +
           c.literal(c.passwordVerifier(password.toUtf8(), name)));
    // The cast to regrole parses its text as an identifier, so it gets the quoted name; unquoted,
    // MARIA would be folded to maria.
    if (c.value("SELECT 1 FROM pg_catalog.pg_auth_members WHERE member = $1::regrole "
                "AND roleid = 'tulko_user'::regrole",
                {role}))
        c.exec("REVOKE tulko_user FROM " + role);
    c.exec(QByteArray(script::kLoginPrivileges).replace("%1", role));
    const QByteArray database = c.identifier(*c.value("SELECT current_database()"));
    // Role settings apply when a session starts, so a login already connected keeps its old
    // bounds.
    for (const char* bound : script::kStationSessionBounds)
        c.exec("ALTER ROLE " + role + " IN DATABASE " + database + " SET " + bound);
}

// The notices of "already there, skipping" tell an administrator nothing.
void quietTransaction(Connection& c) {
    // LOCAL ends with the transaction, so one must be open already.
    c.exec("SET LOCAL client_min_messages = warning");
}

// Everything but the foreign keys and lookup indexes, in the transaction open on c.
void createObjects(Connection& c, const Credentials& credentials) {
    checkUserName(credentials.user);
    checkPassword(credentials.password, "user's password");
    checkPassword(credentials.rolePassword, "role password");

    quietTransaction(c);
    c.exec("SET LOCAL search_path = pg_catalog, public");
    if (c.value("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname IN ('tulko', 'tulko_pec')"))
        throw platform::DatabaseError(QStringLiteral("The database holds a suite database already"));
    c.exec("CREATE EXTENSION IF NOT EXISTS orafce SCHEMA public;"
           "CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA public");
    c.exec(script::kTables);
    c.exec(script::kRoutines);
    const QByteArray crypto = pgcryptoSchema(c);
    // Needs both the function from kRoutines and the schema found above. Naming pg_temp last keeps
    // temporary tables from being searched first, which PostgreSQL does when it is left out.
    c.exec("ALTER FUNCTION tulko.papel_confere(text, text) SET search_path = pg_catalog, " + crypto +
           ", pg_temp");
    c.exec(script::kPrivileges);
    // gen_salt makes a new salt, and crypt keeps it within the hash, so one column is enough.
    c.execParams("INSERT INTO tulko_pec.papel_banco (nome, hash) VALUES ('TULKO_USER', " + crypto +
                     ".crypt($1, " + crypto + ".gen_salt('bf')))",
                 {credentials.rolePassword.toUtf8()});
    // Comes after the scripts because the membership check casts 'tulko_user' to regrole, which
    // fails while that role does not exist.
    setLogin(c, credentials.user, credentials.password);
}

} // namespace

void create(QSqlDatabase admin, const Credentials& credentials) {
    Connection c(admin);
    Transaction transaction(c);
    createObjects(c, credentials);
    c.exec(script::kReferencesAndIndexes);
    transaction.commit();
}

void generateDemo(QSqlDatabase admin, const DemoOptions& options) {
    demo::checkOptions(options);
    Connection c(admin);
    Transaction transaction(c);
    createObjects(c, options.credentials);
    loadDemoPlant(c, options);
    // After the load, the keys are checked and the indexes built once over all rows, and the load
    // need not follow the order of references.
    c.exec(script::kReferencesAndIndexes);
    c.exec(
        "ANALYZE tulko_pec.parametros, tulko_pec.idade, tulko_pec.dia, tulko_pec.raca, tulko_pec.genero, "
        "tulko_pec.especie_gado, tulko_pec.genero_idade, tulko_pec.motivo_desclassificacao, "
        "tulko_pec.destino_abate, tulko_pec.destino_abate_motivo, tulko_pec.ordem_compra_gado, "
        "tulko_pec.item_ordem_compra_gado, tulko_pec.recebimento_gado, tulko_pec.item_recebimento_gado, "
        "tulko_pec.lote_abate, tulko_pec.lote_abate_curral, tulko_pec.registro_abate, "
        "tulko_pec.historico_anomalia, tulko_pec.sigla_ident_rastreabilidade, tulko_pec.proxima_procedencia");
    transaction.commit();
}

int moveDemoToToday(QSqlDatabase admin, const QDate& today) {
    Connection c(admin);
    Transaction transaction(c);
    requireSuite(c);
    // Example: last slaughter day 7 May and today 10 May give 3; a last day after today gives a
    // negative difference, raised to 0. GREATEST ignores NULL, so an empty table gives 0 too.
    const std::optional<QByteArray> days =
        c.value("SELECT GREATEST($1::date - MAX(data_abate)::date, 0) FROM tulko_pec.registro_abate",
                {today.toString(Qt::ISODate).toLatin1()});
    const int moved = days ? days->toInt() : 0;
    if (moved > 0) {
        const QList<QByteArray> shift{QByteArray::number(moved)};
        c.execParams(
            "UPDATE tulko_pec.registro_abate SET data_abate = data_abate + make_interval(days => $1)", shift);
        c.execParams("UPDATE tulko_pec.dia SET data_nascimento = data_nascimento + make_interval(days => $1) "
                     "WHERE data_nascimento IS NOT NULL",
                     shift);
    }
    transaction.commit();
    return moved;
}

void setServerClockOffset(QSqlDatabase admin, qint64 seconds) {
    Connection c(admin);
    try {
        requireSuite(c);
        // RETURNING makes the UPDATE yield a value only when it matched the row, so an empty
        // answer means no row with id 1.
        if (!c.value(
                "UPDATE tulko_pec.relogio_servidor SET deslocamento_segundos = $1 WHERE id = 1 RETURNING id",
                {QByteArray::number(seconds)}))
            throw platform::DatabaseError(QStringLiteral("the server clock row is missing"));
    } catch (const platform::DatabaseError& e) {
        throw platform::DatabaseError(QStringLiteral("Cannot set the server clock: %1").arg(e.message()));
    }
}

void addUser(QSqlDatabase admin, const QString& user, const QString& password) {
    Connection c(admin);
    Transaction transaction(c);
    quietTransaction(c);
    requireSuite(c);
    setLogin(c, user, password);
    transaction.commit();
}

} // namespace suitedb::server
