/*
 * Makes a write or a commit of the station's session fail through triggers in its database. The
 * superuser's connection creates the functions, the log and two sequences and reads the results,
 * while settings on the station's session switch counting on and choose the fault. A statement
 * trigger numbers and logs each counted write, a row trigger counts its rows and may refuse one,
 * and a deferred trigger may fail the commit. Since a rollback does not take back nextval(), the
 * mark of a strike outlives the failure it causes.
 */
#include "reliability/serverfaultinjector.h"

#include "platform/error.h"
#include "suitedb/serverconnection.h"
#include "support/testserver.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

// What the superuser makes in the station's database. The trigger functions run with their owner's rights,
// so that the station's role reaches the counters and the log through them only. A write is counted at the
// depth of the station's own statement: what a foreign key cascades belongs to the statement that caused it.
const QString kInjectorObjects = QStringLiteral(R"SQL(
CREATE SCHEMA fault_injection;
GRANT USAGE ON SCHEMA fault_injection TO PUBLIC;
CREATE SEQUENCE fault_injection.writes MINVALUE 0 START 0;
CREATE SEQUENCE fault_injection.struck MINVALUE 0 START 0;
CREATE TABLE fault_injection.log (
    n            bigint PRIMARY KEY,
    statement    text NOT NULL,
    rows_written bigint NOT NULL DEFAULT 0
);

CREATE FUNCTION fault_injection.counting() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT coalesce(pg_catalog.current_setting('fault_injection.counting', true), '') = 'on'
$$;

-- Whether the armed fault is of this kind and strikes the write numbered n (any, for NULL); the first strike
-- is marked, and no other follows it until armed again.
CREATE FUNCTION fault_injection.strikes(kind text, n bigint) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF NOT fault_injection.counting()
       OR coalesce(current_setting('fault_injection.kind', true), '') <> kind
       OR (n IS NOT NULL AND coalesce(current_setting('fault_injection.target', true), '') <> n::text)
       OR (SELECT is_called FROM fault_injection.struck) THEN
        RETURN false;
    END IF;
    PERFORM nextval('fault_injection.struck');
    RETURN true;
END $$;

-- The driver prepares the station's statements and runs them with EXECUTE and the values: the log keeps
-- the statement that was prepared.
CREATE FUNCTION fault_injection.statement_started() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    sent text := current_query();
    prepared text := (regexp_match(sent, '^\s*EXECUTE\s+(\w+)', 'i'))[1];
BEGIN
    IF fault_injection.counting() AND pg_trigger_depth() = 1 THEN
        IF prepared IS NOT NULL THEN
            sent := coalesce((SELECT regexp_replace(p.statement, '^\s*PREPARE\s+\w+\s+AS\s+', '', 'i')
                              FROM pg_prepared_statements p WHERE p.name = lower(prepared)), sent);
        END IF;
        INSERT INTO fault_injection.log (n, statement) VALUES (nextval('fault_injection.writes'), sent);
    END IF;
    RETURN NULL;
END $$;

CREATE FUNCTION fault_injection.row_reached() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    current_write bigint;
BEGIN
    IF fault_injection.counting() AND pg_trigger_depth() = 1 THEN
        current_write := currval('fault_injection.writes');
        UPDATE fault_injection.log SET rows_written = rows_written + 1 WHERE n = current_write;
        IF fault_injection.strikes('refused', current_write) THEN
            RAISE EXCEPTION '%', %1;
        END IF;
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END $$;

CREATE FUNCTION fault_injection.committing() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF fault_injection.strikes('commit', NULL) THEN
        RAISE EXCEPTION '%', %1;
    END IF;
    RETURN NULL;
END $$;

-- The key table is written outside the confirmation's transaction, so it has no commit trigger.
DO $$
DECLARE
    suite_table regclass;
BEGIN
    FOR suite_table IN
        SELECT c.oid::regclass FROM pg_catalog.pg_class c
        JOIN pg_catalog.pg_namespace s ON s.oid = c.relnamespace
        WHERE s.nspname = 'tulko_pec' AND c.relkind = 'r'
    LOOP
        EXECUTE pg_catalog.format('CREATE TRIGGER fault_statement BEFORE INSERT OR UPDATE OR DELETE ON %s '
                                  || 'FOR EACH STATEMENT EXECUTE FUNCTION fault_injection.statement_started()',
                                  suite_table);
        EXECUTE pg_catalog.format('CREATE TRIGGER fault_row BEFORE INSERT OR UPDATE OR DELETE ON %s '
                                  || 'FOR EACH ROW EXECUTE FUNCTION fault_injection.row_reached()',
                                  suite_table);
        EXECUTE pg_catalog.format('CREATE CONSTRAINT TRIGGER fault_commit AFTER INSERT OR UPDATE OR DELETE '
                                  || 'ON %s DEFERRABLE INITIALLY DEFERRED '
                                  || 'FOR EACH ROW EXECUTE FUNCTION fault_injection.committing()',
                                  suite_table);
    END LOOP;
END $$;
)SQL");

// Made by the station's session, which owns its key table.
const QByteArray kKeyTableTriggers = R"SQL(
CREATE TRIGGER fault_statement BEFORE INSERT OR UPDATE OR DELETE ON pg_temp.clausula_in
    FOR EACH STATEMENT EXECUTE FUNCTION fault_injection.statement_started();
CREATE TRIGGER fault_row BEFORE INSERT OR UPDATE OR DELETE ON pg_temp.clausula_in
    FOR EACH ROW EXECUTE FUNCTION fault_injection.row_reached();
)SQL";

QSqlQuery query(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw platform::DatabaseError(q.lastError().text() + QStringLiteral(" in ") + sql);
    return q;
}

} // namespace

ServerFaultInjector::ServerFaultInjector(const QSqlDatabase& superuser, const QSqlDatabase& station)
    : superuser_(superuser), station_(station) {
    suitedb::server::Connection admin(superuser_);
    // The refusal text replaces %1 in both functions as the argument of RAISE's '%' format, so
    // percent signs in it stay plain text.
    testserver::exec(superuser_, kInjectorObjects.arg(QString::fromUtf8(admin.literal(refusalText))));
    // Comes after the superuser's script because these triggers call its functions. The session
    // must already have clausula_in: pg_temp means the temporary schema of whichever session runs
    // the statement.
    suitedb::server::Connection(station_).exec(kKeyTableTriggers);
}

void ServerFaultInjector::start() {
    // With false, the next nextval() returns 0 itself, so the first write is number 0. The log is
    // emptied along with the counter, or the repeated numbers would collide on its primary key.
    testserver::exec(superuser_, QStringLiteral("SELECT setval('fault_injection.writes', 0, false); "
                                                "DELETE FROM fault_injection.log"));
    // Comes last, so that no write is numbered before the counter is back at 0.
    setOnStation("fault_injection.counting", QStringLiteral("on"));
}

void ServerFaultInjector::stop() {
    setOnStation("fault_injection.counting", QStringLiteral("off"));
}

QStringList ServerFaultInjector::statements() const {
    // Log rows belong to the station's transaction: they appear here after its commit and vanish
    // with its rollback, while the counter keeps its value. After a rollback, positions in this
    // list can differ from n.
    QSqlQuery q = query(superuser_, QStringLiteral("SELECT statement FROM fault_injection.log ORDER BY n"));
    QStringList texts;
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}

QSet<int> ServerFaultInjector::writers() const {
    // An UPDATE that matches no row is logged with 0 rows written, so it is not a writer.
    QSqlQuery q =
        query(superuser_, QStringLiteral("SELECT n FROM fault_injection.log WHERE rows_written > 0"));
    QSet<int> numbers;
    while (q.next())
        numbers.insert(q.value(0).toInt());
    return numbers;
}

void ServerFaultInjector::arm(int index, Fault fault) {
    // No trigger makes the other kinds. Throwing before anything is changed leaves an earlier
    // fault as it was.
    if (fault != Fault::Refused && fault != Fault::CommitRefused)
        throw platform::Error(QStringLiteral("The server's triggers do not make the fault \"%1\"")
                                  .arg(QLatin1String(faultName(fault))));
    // Clears is_called, the mark that strikes() tests and sets, so that one more strike can
    // happen.
    testserver::exec(superuser_, QStringLiteral("SELECT setval('fault_injection.struck', 0, false)"));
    // Compared as text with the number of the write: 2 refuses the third one. A commit fault is
    // checked without a number and strikes at the first commit of changed suite rows while
    // counting is on.
    setOnStation("fault_injection.target", QString::number(index));
    setOnStation("fault_injection.kind",
                 fault == Fault::Refused ? QStringLiteral("refused") : QStringLiteral("commit"));
}

void ServerFaultInjector::disarm() {
    // No trigger asks for this kind, so none strikes. The struck sequence is untouched and fired()
    // keeps its answer.
    setOnStation("fault_injection.kind", QStringLiteral("none"));
}

bool ServerFaultInjector::fired() const {
    // A sequence's change shows to other connections at once, so a strike is seen here even while
    // the station's transaction is still open.
    QSqlQuery q = query(superuser_, QStringLiteral("SELECT is_called FROM fault_injection.struck"));
    return q.next() && q.value(0).toBool();
}

bool ServerFaultInjector::inTransaction() const {
    const QVariant handle = station_.driver()->handle();
    // The cast below would misread a handle of another type. Both spellings are accepted because
    // PGconn is a typedef of the struct pg_conn.
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        throw platform::Error(QStringLiteral("The station's connection is not on the server"));
    // Read from the client library's own state with no query sent, so it also answers in a failed
    // transaction, which counts as open like everything but idle.
    return PQtransactionStatus(*static_cast<PGconn* const*>(handle.constData())) != PQTRANS_IDLE;
}

void ServerFaultInjector::setOnStation(const char* setting, const QString& value) const {
    // The false makes the value last for the session, not just the current transaction. If set
    // inside a transaction that is rolled back, it returns to its earlier value.
    suitedb::server::Connection(station_).value("SELECT pg_catalog.set_config($1, $2, false)",
                                                {QByteArray(setting), value.toUtf8()});
}
