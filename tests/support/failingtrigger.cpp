/*
 * Builds and drops one trigger under a fixed name, in the dialect of the fixture's engine, so that
 * remove() finds what install() made without being told the table.
 */
#include "support/failingtrigger.h"

#include "support/suitedbfixture.h"

namespace failingtrigger {

void install(const SuiteDbFixture& db, const QString& event, const QString& table, const QString& condition) {
    if (db.engine() == Engine::Server) {
        // A PostgreSQL trigger can only call a function, so the function has to be created first.
        db.exec(QStringLiteral("CREATE FUNCTION tulko_pec.falha_teste() RETURNS trigger LANGUAGE plpgsql "
                               "AS $$BEGIN RAISE EXCEPTION '%1'; END$$;"
                               "CREATE TRIGGER falha_teste BEFORE %2 ON tulko_pec.%3 FOR EACH ROW %4"
                               "EXECUTE FUNCTION tulko_pec.falha_teste()")
                    .arg(message, event, table,
                         condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1) ").arg(condition)));
        return;
    }
    // The condition brings its own trailing space, so no space stands before BEGIN: "NEW.X = 1"
    // becomes "WHEN NEW.X = 1 BEGIN".
    db.exec(QStringLiteral("CREATE TRIGGER TULKO_PEC.FALHA_TESTE BEFORE %1 ON %2 %3"
                           "BEGIN SELECT RAISE(ABORT, '%4'); END")
                .arg(event, table,
                     condition.isEmpty() ? QString() : QStringLiteral("WHEN %1 ").arg(condition), message));
}

void remove(const SuiteDbFixture& db) {
    if (db.engine() == Engine::Server) {
        // Its trigger goes with it.
        db.exec(QStringLiteral("DROP FUNCTION IF EXISTS tulko_pec.falha_teste() CASCADE"));
        return;
    }
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS TULKO_PEC.FALHA_TESTE"));
}

} // namespace failingtrigger
