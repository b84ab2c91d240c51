/*
 * Generates small demo plants with a fixed seed and checks them with SQL on the engine in use, the
 * embedded SQLite file or the PostgreSQL server. The first test reads a plant through the raw
 * connection, runs the station's own lookup on a company session, and ends by comparing two plants
 * made of the same options. The second expects generation to be refused and to leave nothing
 * behind. The third shifts a plant to a later day and compares ages and time stamps before and
 * after. Each test builds its own fixtures, so no state passes from one to the next.
 */
#include "platform/error.h"
#include "platform/query.h"
#include "station/statements.h"
#include "suitedb/demo.h"
#include "suitedb/server.h"
#include "suitedb/sqlite.h"
#include "support/engine.h"
#include "support/suitedbfixture.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <functional>

namespace {

// The counts below rest on these values: two days of 300 head make 600 carcasses, dated 2025-06-24
// and 2025-06-25. Company 2 is also the one the lookup session has to open, so a change here needs
// the expected numbers and dates changed with it.
suitedb::DemoOptions twoDays() {
    suitedb::DemoOptions options;
    options.days = 2;
    options.headPerDay = 300;
    options.historyRows = 200;
    options.seed = 7;
    options.firstDate = QDate(2025, 6, 24);
    options.company = 2;
    return options;
}

} // namespace

class TestSuiteDbDemo : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs every test function once for each row of this global table, so a check has to
    // hold on both engines or branch on the engine.
    void initTestCase_data() { addEngineRows(); }

    // The demo's plant days hold together the way the station's statements expect.
    void demoDaysAreConsistent() {
        SuiteDbFixture fx(twoDays());
        const bool server = fx.engine() == Engine::Server;
        auto number = [&](const char* sql) { return fx.scalar(QString::fromUtf8(sql)).toLongLong(); };
        // SQLite's "a IS NOT b" is the server's "a IS DISTINCT FROM b".
        const QString isNot = server ? "IS DISTINCT FROM" : "IS NOT";

        if (server) {
            // The server checked every row when the demo added the foreign keys after its load.
            QVERIFY(number("SELECT COUNT(*) FROM pg_constraint WHERE contype = 'f' "
                           "AND connamespace = 'tulko_pec'::regnamespace") > 10);
            // A constraint added as NOT VALID exists without its old rows having been checked;
            // convalidated tells the two apart, so the count above is not enough alone.
            QCOMPARE(number("SELECT COUNT(*) FROM pg_constraint WHERE contype = 'f' "
                            "AND connamespace = 'tulko_pec'::regnamespace AND NOT convalidated"),
                     0);
        } else {
            // SQLite answers one row for each broken reference, with the child table's name in the
            // first column. An empty result is therefore the pass, and value(0) names the table
            // when there is a row.
            QSqlQuery broken(fx.raw());
            QVERIFY(broken.exec("PRAGMA TULKO_PEC.foreign_key_check"));
            QVERIFY2(!broken.next(), qPrintable("dangling reference in " + broken.value(0).toString()));
        }

        // Each day numbers its 300 carcasses 1..300.
        QCOMPARE(number("SELECT COUNT(*) FROM (SELECT DATA_ABATE FROM REGISTRO_ABATE GROUP BY DATA_ABATE "
                        "HAVING COUNT(*) = 300 AND COUNT(DISTINCT SEQUENCIA_ABATE) = 300 "
                        "AND MIN(SEQUENCIA_ABATE) = 1 AND MAX(SEQUENCIA_ABATE) = 300 "
                        "AND DATA_ABATE IN ('2025-06-24', '2025-06-25')) D"),
                 2);
        // The pens of a lot hold exactly its carcasses, and each carcass is of a species of its order.
        QCOMPARE(
            fx.scalar(QStringLiteral("SELECT COUNT(*) FROM LOTE_ABATE L WHERE (SELECT SUM(QUANTIDADE) FROM "
                                     "LOTE_ABATE_CURRAL C WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) %1 "
                                     "(SELECT COUNT(*) FROM REGISTRO_ABATE R "
                                     "WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE)")
                          .arg(isNot))
                .toLongLong(),
            0);
        QCOMPARE(
            number("SELECT COUNT(*) FROM REGISTRO_ABATE R JOIN LOTE_ABATE L USING (ID_LOTE_ABATE) "
                   "WHERE NOT EXISTS (SELECT 1 FROM ITEM_ORDEM_COMPRA_GADO I WHERE I.ID_ORDEM_COMPRA_GADO = "
                   "L.ID_ORDEM_COMPRA_GADO AND I.ID_ESPECIE_GADO = R.ID_ESPECIE)"),
            0);
        // NULL has to count as a value here: with a plain <> a species without a sex against a
        // carcass with one would give NULL, and the row would drop out of the count unseen.
        QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO_ABATE R JOIN ESPECIE_GADO E ON "
                                          "E.ID_ESPECIE_GADO = R.ID_ESPECIE WHERE E.SEXO %1 R.SEXO")
                               .arg(isNot))
                     .toLongLong(),
                 0);
        QCOMPARE(number("SELECT COUNT(*) FROM ORDEM_COMPRA_GADO WHERE CODIGO_EMPRESA <> 2"), 0);
        // A DIA's class holds the DIA's age.
        QCOMPARE(number("SELECT COUNT(*) FROM DIA D JOIN IDADE I USING (ID_IDADE) "
                        "WHERE D.IDADE_MESES >= I.MESES_FIM + 1 OR D.IDADE_MESES < I.MESES_INICIO"),
                 0);
        // The first day is classified; a third of the last day is, the rest waits for the station.
        QCOMPARE(
            fx.scalar(
                  QStringLiteral("SELECT COUNT(*) FROM REGISTRO_ABATE WHERE ID_IDADE IS NOT NULL AND "
                                 "ULTIMO_PONTO_ATUALIZADO = 'CRO' AND %1 = DATA_ABATE")
                      .arg(server ? "DATA_CRONOLOGIA::pg_catalog.date" : "substr(DATA_CRONOLOGIA, 1, 10)"))
                .toLongLong(),
            400);
        // 300 carcasses of the last day less the classified third, 100, leave 200. With the first
        // day's 300 those 100 make the 400 counted above.
        QCOMPARE(
            number(
                "SELECT COUNT(*) FROM REGISTRO_ABATE WHERE DATA_ABATE = '2025-06-25' AND ID_IDADE IS NULL"),
            200);
        QCOMPARE(number("SELECT COUNT(*) FROM HISTORICO_ANOMALIA"), 200);
        // The variety the station's cases need.
        QVERIFY(number("SELECT COUNT(*) FROM REGISTRO_ABATE WHERE CRACHA IS NULL") > 0);
        QVERIFY(number("SELECT COUNT(*) FROM REGISTRO_ABATE WHERE ID_DIA IS NOT NULL") > 100);
        QVERIFY(number("SELECT COUNT(*) FROM REGISTRO_ABATE WHERE PROCEDENCIA_CALHA IS NOT NULL") > 0);
        QVERIFY(number("SELECT COUNT(DISTINCT L.ID_DESTINO_ABATE) FROM LOTE_ABATE L") >= 3);
        QVERIFY(number("SELECT COUNT(*) FROM IDADE") >= 5);
        // Exactly one GENERO has no row in GENERO_IDADE, so the plant also holds the case of a
        // GENERO without age classes.
        QCOMPARE(number("SELECT COUNT(*) FROM GENERO G WHERE NOT EXISTS "
                        "(SELECT 1 FROM GENERO_IDADE GI WHERE GI.ID_GENERO = G.ID_GENERO)"),
                 1);
        // Each row of PARAMETROS gives its company code followed by its method, so the text reads
        // company 1 with C, company 2 with E. The ordered subquery fixes the order in which the
        // aggregate joins them.
        QCOMPARE(
            fx.scalar(QStringLiteral("SELECT %1(CODIGO_EMPRESA || METODO_IDENTIFICA_ANIMAL_ABATE, ',') FROM "
                                     "(SELECT * FROM PARAMETROS ORDER BY 1) P")
                          .arg(server ? "string_agg" : "group_concat"))
                .toString(),
            QStringLiteral("1C,2E"));

        // The station's lookup finds a carcass of the day by its badge and by its sequence.
        const QVariantList carcass = [&] {
            // One row serves both lookups: it must have a badge for the first, and its sequence
            // serves the second. The list holds the key, the badge and the sequence, in that
            // order.
            QSqlQuery q(fx.raw());
            q.exec("SELECT ID_REGISTRO_ABATE, CRACHA, SEQUENCIA_ABATE FROM REGISTRO_ABATE "
                   "WHERE DATA_ABATE = '2025-06-25' AND CRACHA IS NOT NULL ORDER BY ID_REGISTRO_ABATE DESC "
                   "LIMIT 1");
            q.next();
            return QVariantList{q.value(0), q.value(1), q.value(2)};
        }();
        // The session's company must be that of the demo's orders, 2, which the lookup also gets
        // as CODIGO_EMPRESA.
        QSqlDatabase session = fx.openSession(2);
        platform::Query lookup(session);
        lookup.setStatement(station::statements::Q_RegistroAbate);
        // Kind "C" looks up by badge and "E" by sequence. The same Query is opened twice, so each
        // pass sets all five parameters again and no value of the pass before remains.
        for (const QString kind : {"C", "E"}) {
            lookup.setParam("DATA_ABATE", platform::ParamType::Date, QDate(2025, 6, 25));
            // The key that is not searched is given a neutral value: sequence 0, which no carcass
            // has since each day counts from 1, or a null badge.
            lookup.setParam("SEQUENCIA_ABATE", platform::ParamType::Integer, kind == "E" ? carcass[2] : 0);
            lookup.setParam("CODIGO_EMPRESA", platform::ParamType::Decimal, 2);
            lookup.setParam("TIPO", platform::ParamType::Text, kind);
            lookup.setParam("CRACHA", platform::ParamType::Text,
                            kind == "C" ? carcass[1].toString() : QString());
            lookup.open();
            QCOMPARE(lookup.recordCount(), 1);
            // Both passes must end at the same key, whichever way the carcass was looked up.
            QCOMPARE(lookup.value("ID_REGISTRO_ABATE").toLongLong(), carcass[0].toLongLong());
            QVERIFY(lookup.value("QUANTIDADE_CABECAS").toInt() > 0);
        }

        // The same seed gives the same plant.
        SuiteDbFixture again(twoDays());
        // One text stands for the whole plant: a carcass 7 with badge 123, species 4 and no DIA
        // adds "7:123:4:". Without coalesce a NULL badge would make the whole entry NULL, and the
        // aggregate would skip the carcass. Appending '' turns the number into text first, so that
        // both arguments of coalesce are of one type on the server.
        const QString digest =
            QStringLiteral(
                "SELECT %1(ID_REGISTRO_ABATE || ':' || coalesce(CRACHA || '', '') || ':' || ID_ESPECIE "
                "|| ':' || coalesce(ID_DIA || '', ''), ',') FROM (SELECT * FROM REGISTRO_ABATE "
                "ORDER BY ID_REGISTRO_ABATE) R")
                .arg(server ? "string_agg" : "group_concat");
        QCOMPARE(again.scalar(digest).toString(), fx.scalar(digest).toString());
    }

    // Nothing is made of options the demo cannot hold: no file, or, on the server, no suite in the
    // database (the fixture's, emptied of its suite).
    void refusesImpossibleOptions() {
        // This fixture is made without demo options; it lends its credentials, its folder and its
        // connection.
        SuiteDbFixture fx;
        suitedb::DemoOptions options;
        options.credentials = fx.credentials();
        options.headPerDay = 10000; // a label carries four digits of sequence
        // Runs a generator that must throw a platform::Error naming the limit 9999, so a refusal
        // for some other reason does not pass. QFAIL and QVERIFY2 leave the lambda alone, and the
        // checks after the call still run.
        const auto refused = [](const std::function<void()>& generate) {
            try {
                generate();
                QFAIL("the demo was made");
            } catch (const platform::Error& e) {
                QVERIFY2(e.message().contains(QLatin1String("9999")), qPrintable(e.message()));
            }
        };
        if (fx.engine() == Engine::Server) {
            // The fixture has already made the suite's schemas. With them gone, the count of zero
            // below shows that the refused demo made neither of them.
            fx.exec("DROP SCHEMA tulko, tulko_pec CASCADE");
            refused([&] { suitedb::server::generateDemo(fx.raw(), options); });
            QCOMPARE(fx.scalar("SELECT COUNT(*) FROM pg_namespace WHERE nspname IN ('tulko', 'tulko_pec')")
                         .toInt(),
                     0);
            return;
        }
        // The path is a new one in the fixture's folder, so a file found there afterwards could
        // come from the refused call alone.
        const QString path = fx.folder() + "/demo.db";
        refused([&] { suitedb::generateDemo(path, options); });
        QVERIFY(!QFile::exists(path));
    }

    // A demo made on an earlier day comes to today: its last day is today's, its animals keep their ages and
    // its classifications their time; on the same day, or an earlier one, nothing moves.
    void demoComesToToday() {
        const bool server = currentEngine() == Engine::Server;
        SuiteDbFixture fx(twoDays());
        const QString path = fx.path();
        const auto text = [&](const char* sql) { return fx.scalar(QString::fromLatin1(sql)).toString(); };
        // Ages are slaughter date less birth date in days: born 2023-06-25 and slaughtered
        // 2025-06-25 gives 731. Moving both dates by the same number of days leaves the list as it
        // was, while moving one alone changes it.
        const char* ages =
            server ? "SELECT string_agg((R.DATA_ABATE::date - D.DATA_NASCIMENTO::date)::text, ',' "
                     "ORDER BY R.ID_REGISTRO_ABATE) FROM REGISTRO_ABATE R JOIN DIA D ON D.ID_DIA = R.ID_DIA"
                   : "SELECT GROUP_CONCAT(JULIANDAY(R.DATA_ABATE) - JULIANDAY(D.DATA_NASCIMENTO)) FROM "
                     "REGISTRO_ABATE R JOIN DIA D ON D.ID_DIA = R.ID_DIA";
        const char* stamps = server
                                 ? "SELECT string_agg(DATA_CRONOLOGIA::text, ',' ORDER BY ID_REGISTRO_ABATE) "
                                   "FROM REGISTRO_ABATE"
                                 : "SELECT GROUP_CONCAT(DATA_CRONOLOGIA) FROM REGISTRO_ABATE";
        const QString agesBefore = text(ages);
        const QString stampsBefore = text(stamps);
        // Two empty texts would compare equal later and prove nothing, so both lists must hold
        // something before the move.
        QVERIFY(!agesBefore.isEmpty() && !stampsBefore.isEmpty());
        // Returns the number of days the plant was moved, 0 when it stays. The server's version
        // works on an open connection, the embedded one on the file's path.
        const auto move = [&](const QDate& today) {
            return server ? suitedb::server::moveDemoToToday(fx.raw(), today)
                          : suitedb::moveDemoToToday(path, today);
        };
        // The engines may hand a date over as a date or as text; toDate() reads both, and the ISO
        // form makes one expected text do for the two.
        const auto day = [&](const char* sql) {
            return fx.scalar(QString::fromLatin1(sql)).toDate().toString(Qt::ISODate);
        };

        const QDate today(2025, 7, 4); // the last day was 2025-06-25
        // From 25 June to 4 July is 9 days: 5 to the end of June and 4 in July.
        QCOMPARE(move(today), 9);
        QCOMPARE(day("SELECT MAX(DATA_ABATE) FROM REGISTRO_ABATE"), QStringLiteral("2025-07-04"));
        QCOMPARE(
            fx.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO_ABATE WHERE DATA_ABATE = '2025-07-04'"))
                .toInt(),
            300);
        // The first day moves by the same 9 days, from 24 June to 3 July, so the distance between
        // the two days is kept.
        QCOMPARE(day("SELECT MIN(DATA_ABATE) FROM REGISTRO_ABATE"), QStringLiteral("2025-07-03"));
        QCOMPARE(text(ages), agesBefore);
        // The stamps keep their date too, not just their time of day: they stay in June while the
        // slaughter dates go to July.
        QCOMPARE(text(stamps), stampsBefore);
        QCOMPARE(move(today), 0);
        // Five days before is 2025-06-29, earlier than the plant's last day by now; the plant must
        // not be moved back.
        QCOMPARE(move(today.addDays(-5)), 0);
        QCOMPARE(day("SELECT MAX(DATA_ABATE) FROM REGISTRO_ABATE"), QStringLiteral("2025-07-04"));
    }
};

QTEST_GUILESS_MAIN(TestSuiteDbDemo)
#include "test_demo.moc"
