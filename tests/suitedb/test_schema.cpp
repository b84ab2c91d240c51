/*
 * Checks the suite's schema on both engines: the columns the station needs, refusal to create over
 * an existing suite, file modes, password storage, index use and the limits of column types. Most
 * tests build a fixture of their own and split where the engines differ, the server's longer parts
 * standing in helpers ahead of the class. For query plans the embedded database needs no rows,
 * while the server's planner goes by statistics and gets a larger plant. The last test reads the
 * server's table script as data and tries each limit it finds there on the engine in use.
 */
#include "platform/error.h"
#include "platform/query.h"
#include "platform/sqlparameters.h"
#include "station/statements.h"
#include "suitedb/demo.h"
#include "suitedb/password.h"
#include "suitedb/schema.h"
#include "suitedb/server.h"
#include "suitedb/serverscripts.h"
#include "suitedb/sqlite.h"
#include "support/engine.h"
#include "support/suitedbfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Gives the table's column names in capitals, whichever case the engine stores. A query that fails
// gives an empty list, so the caller reports the column as missing.
QStringList columnsOf(const SuiteDbFixture& fx, const QString& table) {
    QSqlQuery q(fx.raw());
    if (fx.engine() == Engine::Server) {
        // The server keeps unquoted names in lower case, hence lower() on the bound table name.
        q.prepare("SELECT column_name FROM information_schema.columns "
                  "WHERE table_schema = 'tulko_pec' AND table_name = lower(?)");
        q.addBindValue(table);
    } else {
        q.prepare(QStringLiteral("PRAGMA TULKO_PEC.table_info(%1)").arg(table));
    }
    if (!q.exec())
        return {};
    // The server's query selects the name alone, while table_info puts a running number before it.
    const int name = fx.engine() == Engine::Server ? 0 : 1;
    QStringList names;
    while (q.next())
        names << q.value(name).toString().toUpper();
    return names;
}

// The embedded database's plan of a statement, one line for each step.
QString queryPlan(const QSqlDatabase& session, const QString& sql) {
    QStringList details;
    // The plan is asked for on the session's own connection, so it sees the schemas and functions
    // the station's statement would see there.
    sqlite3* db = suitedb::sqlite::handleOf(session.driver()->handle());
    suitedb::sqlite::Statement explain(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData());
    // The fourth column of EXPLAIN QUERY PLAN holds the readable step. The statement's parameters
    // can stay unbound, as nothing is looked up.
    while (explain.step())
        details << explain.text(3);
    return details.join('\n');
}

// The station's record lookup by badge ("C") or by sequence ("E") on a day of the demo plant, run as the
// station runs it (the catalog's statement, prepared on the session, values bound); then the server's plan
// of that prepared statement for the same values, which EXPLAIN EXECUTE gives. The server's driver prepares
// a statement as PREPARE with one $n for each "?" of the positional text.
QString serverLookupPlan(const QSqlDatabase& station, const QString& kind, qint64 badge, int sequence) {
    const QDate day(2025, 6, 25);
    // Stays in scope to the end of the function, so that the statement it prepared is still on the
    // session when the queries below look for it.
    platform::Query lookup(station);
    lookup.setStatement(station::statements::Q_RegistroAbate);
    lookup.setParam("DATA_ABATE", platform::ParamType::Date, day);
    lookup.setParam("CODIGO_EMPRESA", platform::ParamType::Decimal, 1);
    lookup.setParam("SEQUENCIA_ABATE", platform::ParamType::Integer, kind == "E" ? sequence : 0);
    lookup.setParam("TIPO", platform::ParamType::Text, kind);
    lookup.setParam("CRACHA", platform::ParamType::Text, kind == "C" ? QString::number(badge) : QString());
    lookup.open();
    // The text returned here and at the other early exits is no plan; the caller's checks for
    // index names then fail and print it as the reason.
    if (lookup.recordCount() != 1)
        return QStringLiteral("the lookup found %1 records").arg(lookup.recordCount());

    // pg_prepared_statements shows the current session's statements alone, so the search has to
    // run on the station's connection. This query is executed as plain text, not prepared, and so
    // does not find itself.
    QSqlQuery prepared(station);
    if (!prepared.exec(
            "SELECT name FROM pg_prepared_statements WHERE statement LIKE '%QUANTIDADE_CABECAS_CRACHA%'") ||
        !prepared.next())
        return "the station's statement is not prepared on its session: " + prepared.lastError().text();
    // The same values as bound above, now written as SQL literals because EXPLAIN EXECUTE takes
    // its arguments as text: the date and the kind in quotes, the numbers bare, a missing badge as
    // NULL.
    const QHash<QString, QString> values{{"DATA_ABATE", "'" + day.toString(Qt::ISODate) + "'"},
                                         {"CODIGO_EMPRESA", "1"},
                                         {"SEQUENCIA_ABATE", QString::number(kind == "E" ? sequence : 0)},
                                         {"TIPO", "'" + kind + "'"},
                                         {"CRACHA", kind == "C" ? QString::number(badge) : "NULL"}};
    // A name used several times in the statement has as many placeholders, so the arguments follow
    // the occurrences and not the names: for A, B, A three values are needed, the first one twice.
    QStringList arguments;
    for (const QString& name :
         platform::toPositional(station::statements::Q_RegistroAbate.text(platform::Dialect::PostgreSQL))
             .occurrences)
        arguments << values.value(name);
    QSqlQuery explain(station);
    if (!explain.exec(
            QStringLiteral("EXPLAIN EXECUTE %1(%2)").arg(prepared.value(0).toString(), arguments.join(", "))))
        return explain.lastError().text();
    // The server answers one row for each line of the plan.
    QStringList plan;
    while (explain.next())
        plan << explain.value(0).toString();
    return plan.join('\n');
}

// On the server, which plans by statistics: the lookups of a plant-sized day (the demo's days of 1500 head,
// analysed) go through the indexes of the slaughter date with the badge or the sequence, and read the
// anomaly history of the record through its index. The plans go to the test's output.
void serverLookupUsesTheIndexes() {
    // 5 days of 1500 head make 7500 carcasses. On a table of a few rows the planner may well
    // prefer to read it whole, and the checks for the indexes would fail for that reason alone.
    suitedb::DemoOptions plantDays;
    plantDays.days = 5;
    plantDays.headPerDay = 1500;
    plantDays.historyRows = 1000;
    plantDays.seed = 5;
    // Five days from 21 June end on 25 June, the day that both the query below and
    // serverLookupPlan() ask for.
    plantDays.firstDate = QDate(2025, 6, 21);
    SuiteDbFixture plant(plantDays);
    QSqlDatabase station = plant.openSession(1);
    // A carcass with a badge, so that one row can serve both kinds of lookup.
    const QVariantList carcass = [&] {
        QSqlQuery q(plant.raw());
        q.exec("SELECT CRACHA, SEQUENCIA_ABATE FROM REGISTRO_ABATE WHERE DATA_ABATE = '2025-06-25' "
               "AND CRACHA IS NOT NULL ORDER BY ID_REGISTRO_ABATE LIMIT 1");
        q.next();
        return QVariantList{q.value(0), q.value(1)};
    }();
    // Each kind is paired with the index it has to use.
    const std::pair<const char*, const char*> lookups[] = {{"C", "registro_abate_data_cracha"},
                                                           {"E", "registro_abate_data_sequencia"}};
    for (const auto& [kind, index] : lookups) {
        const QString plan = serverLookupPlan(station, kind, carcass[0].toLongLong(), carcass[1].toInt());
        qDebug().noquote() << "The station's lookup" << kind << "on the server:\n" << plan;
        // "using ... on" is how a plan names a plain index scan. A bitmap scan is worded
        // differently and would not pass.
        QVERIFY2(plan.contains(QStringLiteral("using %1 on registro_abate").arg(index)), qPrintable(plan));
        QVERIFY2(!plan.contains("Seq Scan on registro_abate"), qPrintable(plan));
        QVERIFY2(plan.contains("using historico_anomalia_registro_motivo on historico_anomalia"),
                 qPrintable(plan));
    }
}

// Logins are server roles, whose passwords the server keeps as salted SCRAM verifiers; the role
// password is nowhere in the suite's tables as written.
void keepsServerPasswordsOnlyAsSaltedHashes(const SuiteDbFixture& fx) {
    // pg_authid holds the stored passwords and is open to superusers alone, hence the raw
    // connection.
    QSqlQuery q(fx.raw());
    QVERIFY(q.exec("SELECT rolpassword FROM pg_authid WHERE rolname IN ('ESTACAO', 'BALANCA')"));
    QStringList verifiers;
    while (q.next())
        verifiers << q.value(0).toString();
    // Has to come before the comparison of the first two entries below, which needs both logins to
    // be there.
    QCOMPARE(verifiers.size(), 2);
    for (const QString& verifier : verifiers) {
        // The message shows just the first 14 characters, as many as the expected prefix has, so a
        // failure does not print the rest of the stored password.
        QVERIFY2(verifier.startsWith("SCRAM-SHA-256$"), qPrintable(verifier.left(14)));
        QVERIFY(!verifier.contains(fx.credentials().password));
    }
    QVERIFY(verifiers[0] != verifiers[1]); // same password, different salt and hash
    // Casting the row to text searches all of its columns at once, and strpos() takes the password
    // literally where LIKE would read % and _ as wildcards.
    q.prepare("SELECT count(*) FROM tulko_pec.papel_banco p WHERE strpos(p::text, ?) > 0");
    q.addBindValue(fx.credentials().rolePassword);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toInt(), 0);
}

} // namespace

class TestSuiteDbSchema : public QObject {
    Q_OBJECT

private slots:
    // Each test function runs once for every engine row, and functions with a data table of their
    // own run once for each pair of the two.
    void initTestCase_data() { addEngineRows(); }

    // One row for each name the statements read from, with the columns they use. The test asks
    // that these be present and lets further columns pass; names must match letter for letter, as
    // with MES_MININO_CRONOLOGIA.
    void holdsTheColumnsTheStatementsUse_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // clang-format off
        QTest::newRow("PARAMETROS") << "PARAMETROS"
                                    << QStringList{"CODIGO_EMPRESA",
                                                   "METODO_IDENTIFICA_ANIMAL_ABATE",
                                                   "ID_LAYOUT_ETQ_IDENTIFICA_ABATE",
                                                   "MODO_DESCLASSIFICACAO_RASTREAB",
                                                   "UTILIZA_TOLERANCIA_DESCL_IDADE",
                                                   "TOLERANCIA_MES",
                                                   "PONTO_DESCLASS_CRONOLOGIA",
                                                   "ABATE_GENERO_NAO_NEGOCIADO"};
        QTest::newRow("REGISTRO_ABATE") << "REGISTRO_ABATE"
                                        << QStringList{"ID_REGISTRO_ABATE",
                                                       "ID_LOTE_ABATE",
                                                       "ID_DIA",
                                                       "CRACHA",
                                                       "NUMERO_BRINCO",
                                                       "SEQUENCIA_ABATE",
                                                       "SEXO",
                                                       "DATA_ABATE",
                                                       "ID_IDADE",
                                                       "ID_RACA",
                                                       "ID_ESPECIE",
                                                       "PROCEDENCIA_CALHA",
                                                       "PROCEDENCIA_FINAL",
                                                       "ID_IDADE_PONTO1",
                                                       "ULTIMO_PONTO_ATUALIZADO",
                                                       "DATA_CRONOLOGIA",
                                                       "USUARIO_CRONOLOGIA"};
        QTest::newRow("LOTE_ABATE") << "LOTE_ABATE"
                                    << QStringList{"ID_LOTE_ABATE", "SEQUENCIA", "NUMERO_LOTE",
                                                   "ID_ORDEM_COMPRA_GADO", "ID_DESTINO_ABATE"};
        QTest::newRow("ORDEM_COMPRA_GADO")
            << "ORDEM_COMPRA_GADO" << QStringList{"ID_ORDEM_COMPRA_GADO", "CODIGO_EMPRESA"};
        QTest::newRow("ITEM_ORDEM_COMPRA_GADO")
            << "ITEM_ORDEM_COMPRA_GADO" << QStringList{"ID_ORDEM_COMPRA_GADO", "ID_ESPECIE_GADO"};
        QTest::newRow("RECEBIMENTO_GADO")
            << "RECEBIMENTO_GADO" << QStringList{"ID_RECEBIMENTO_GADO", "ID_ORDEM_COMPRA_GADO"};
        QTest::newRow("ITEM_RECEBIMENTO_GADO")
            << "ITEM_RECEBIMENTO_GADO" << QStringList{"ID_ITEM_RECEBIMENTO_GADO", "ID_RECEBIMENTO_GADO"};
        QTest::newRow("LOTE_ABATE_CURRAL")
            << "LOTE_ABATE_CURRAL" << QStringList{"ID_ITEM_RECEBIMENTO_GADO", "ID_LOTE_ABATE", "QUANTIDADE"};
        QTest::newRow("IDADE")
            << "IDADE" << QStringList{"ID_IDADE", "CODIGO_IDADE", "DESCRICAO", "MESES_INICIO", "MESES_FIM"};
        QTest::newRow("DIA") << "DIA" << QStringList{"ID_DIA", "DATA_NASCIMENTO", "IDADE_MESES", "ID_IDADE"};
        QTest::newRow("RACA") << "RACA" << QStringList{"ID_RACA", "CODIGO_RACA", "DESCRICAO"};
        QTest::newRow("ESPECIE_GADO")
            << "ESPECIE_GADO" << QStringList{"ID_ESPECIE_GADO", "DESCRICAO", "ID_GENERO", "SEXO", "ATIVO"};
        QTest::newRow("GENERO") << "GENERO" << QStringList{"ID_GENERO"};
        QTest::newRow("GENERO_IDADE") << "GENERO_IDADE" << QStringList{"ID_GENERO", "ID_IDADE"};
        QTest::newRow("DESTINO_ABATE") << "DESTINO_ABATE"
                                       << QStringList{"ID_DESTINO_ABATE",
                                                      "SIGLA",
                                                      "DESCRICAO",
                                                      "EXIGENCIA_CRONOLOGIA",
                                                      "MES_MININO_CRONOLOGIA",
                                                      "MES_MAXIMO_CRONOLOGIA",
                                                      "MOTIVO_DESCLASS_CRONOLOGIA",
                                                      "ATIVO"};
        QTest::newRow("DESTINO_ABATE_MOTIVO")
            << "DESTINO_ABATE_MOTIVO"
            << QStringList{"ID_DESTINO_ABATE", "MOTIVO_DESCLASSIFICACAO", "DESCLASSIFICA"};
        QTest::newRow("MOTIVO_DESCLASSIFICACAO")
            << "MOTIVO_DESCLASSIFICACAO" << QStringList{"SIGLA", "ATIVO"};
        QTest::newRow("HISTORICO_ANOMALIA")
            << "HISTORICO_ANOMALIA"
            << QStringList{"ID_HISTORICO_ANOMALIA", "ID_REGISTRO_ABATE", "RESULTADO_CLASSIFICACAO",
                           "MOTIVO_DESCLASSIFICACAO", "PONTO_CONTROLE"};
        QTest::newRow("V_SIGLA_IDENT_RASTREABILIDADE")
            << "V_SIGLA_IDENT_RASTREABILIDADE"
            << QStringList{"SIGLA", "IDENTIFICACAO_SIGLA", "ID_DESTINO_PROCEDENCIA"};
        // clang-format on
    }
    void holdsTheColumnsTheStatementsUse() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        SuiteDbFixture fx;
        // Read once for the row; the loop then stops at the first column that is missing and names
        // it.
        const QStringList present = columnsOf(fx, table);
        for (const QString& column : columns)
            QVERIFY2(present.contains(column), qPrintable(table + "." + column + " is missing"));
    }

    // Creation must either make a whole new suite or leave things as they were. Each refused call
    // is followed by a check of what it left: the row put in beforehand, or the absence of a file.
    void createsOnlyNewDatabases() {
        SuiteDbFixture fx;

        // A database that holds the suite is refused and left as it was.
        fx.exec("INSERT INTO TULKO_PEC.RACA VALUES (1, 'NEL', 'Nelore')");
        if (fx.engine() == Engine::Server)
            QVERIFY_THROWS_EXCEPTION(platform::Error, suitedb::server::create(fx.raw(), fx.credentials()));
        else
            QVERIFY_THROWS_EXCEPTION(platform::Error, suitedb::create(fx.path(), fx.credentials()));
        QCOMPARE(fx.scalar("SELECT DESCRICAO FROM TULKO_PEC.RACA").toString(), QStringLiteral("Nelore"));
        if (fx.engine() == Engine::Server)
            return; // what follows is about files

        // The journal mode is stored in the file, so a later connection finds it as creation set
        // it.
        QCOMPARE(fx.scalar("PRAGMA TULKO_PEC.journal_mode").toString(), QStringLiteral("wal"));

        // Creation does not make the folders on the way: a path into a missing one is refused.
        const QString inMissingFolder = fx.folder() + "/no/such/folder/suite.db";
        QVERIFY_THROWS_EXCEPTION(platform::Error, suitedb::create(inMissingFolder, fx.credentials()));
        QVERIFY(!QFile::exists(inMissingFolder));

        // Unusable credentials leave no file behind.
        const QString other = fx.folder() + "/other.db";
        suitedb::Credentials noRolePassword = fx.credentials();
        // Without the role's password there would be nothing to enable the role with, so creation
        // has to refuse an empty one.
        noRolePassword.rolePassword.clear();
        QVERIFY_THROWS_EXCEPTION(platform::Error, suitedb::create(other, noRolePassword));
        suitedb::Credentials badUser = fx.credentials();
        // The quote in this name would end a quoted SQL text early; such a name must be refused
        // before it becomes part of a statement.
        badUser.user = "x'; DROP TABLE RACA; --";
        QVERIFY_THROWS_EXCEPTION(platform::Error, suitedb::create(other, badUser));
        // Both refusals used the same path, so this one check covers what either of them might
        // have left.
        QVERIFY(!QFile::exists(other));
    }

    // The file holds password hashes: its owner alone reads it, and its journal files, whatever the umask.
    void filesAreOwnerOnly_data() {
        QTest::addColumn<bool>("demo");
        // The two ways to make a suite file are tested apart, since each has to set the mode
        // itself or through the other.
        QTest::newRow("create") << false;
        QTest::newRow("demo") << true;
    }
    void filesAreOwnerOnly() {
        QFETCH(bool, demo);
        if (currentEngine() == Engine::Server)
            QSKIP("The server's files are its own; its passwords: keepsPasswordsOnlyAsSaltedHashes");
        // With 022 an ordinary new file would get 0666 less 022, that is 0644, readable by all. A
        // result of 0600 is then the code's doing and not that of a strict umask in the caller's
        // shell.
        const mode_t umask = ::umask(022);
        // The umask belongs to the whole process, and a failing check leaves the function early;
        // the guard puts it back either way.
        const auto restore = qScopeGuard([umask] { ::umask(umask); });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("suite.db"));
        if (demo) {
            suitedb::DemoOptions options;
            options.credentials = SuiteDbFixture::testCredentials();
            // A small plant is enough here, as only the files' modes are looked at.
            options.headPerDay = 20;
            options.historyRows = 5;
            suitedb::generateDemo(path, options);
        } else {
            suitedb::create(path, SuiteDbFixture::testCredentials());
        }
        // Must stay open during the checks below: SQLite deletes the -wal and -shm files when the
        // last connection closes.
        suitedb::sqlite::Connection db(path, SQLITE_OPEN_READWRITE);
        db.exec("PRAGMA user_version = 2"); // a write, so that the -wal and -shm files are there
        for (const char* suffix : {"", "-wal", "-shm"}) {
            struct stat st {};
            QVERIFY2(::stat(QFile::encodeName(path + suffix).constData(), &st) == 0, suffix);
            // The mask drops the bits for the kind of file and leaves the permissions: 0600 is
            // read and write for the owner and nothing for the others.
            QCOMPARE(st.st_mode & 0777, 0600u);
        }
    }

    // Two logins are given the same password on purpose. Equal stored hashes would show that no
    // salt, or the same one, was used.
    void keepsPasswordsOnlyAsSaltedHashes() {
        // RFC 7914's PBKDF2-HMAC-SHA256 test vector.
        QCOMPARE(suitedb::pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
                 QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));

        SuiteDbFixture fx;
        if (fx.engine() == Engine::Server) {
            suitedb::server::addUser(fx.raw(), "balanca", fx.credentials().password);
            keepsServerPasswordsOnlyAsSaltedHashes(fx);
            return;
        }
        // The name is given in small letters and found as 'BALANCA' below, so it is stored in
        // capitals.
        suitedb::addUser(fx.path(), "balanca", fx.credentials().password);
        QSqlQuery q(fx.raw());
        QVERIFY(q.exec("SELECT SAL, HASH FROM TULKO_PEC.USUARIO_BANCO WHERE NOME IN ('ESTACAO', 'BALANCA')"));
        QVERIFY(q.next());
        // Kept in variables because next() moves the query on to the second login, whose values
        // are then compared with these.
        const QByteArray salt = q.value(0).toByteArray();
        const QByteArray hash = q.value(1).toByteArray();
        QVERIFY(q.next());
        QCOMPARE(salt.size(), 16);
        QVERIFY(q.value(0).toByteArray() != salt); // same password, different salt and hash
        QVERIFY(q.value(1).toByteArray() != hash);

        // In WAL mode new pages may still be in the journal file. Closing the last connection
        // moves them into the main file, the one searched below.
        fx.raw().close();
        QFile file(fx.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The search goes over the raw bytes, so it would also find a password left in a freed
        // page or in a table that no query here reads.
        QVERIFY(!bytes.contains(fx.credentials().password.toUtf8()));
        QVERIFY(!bytes.contains(fx.credentials().rolePassword.toUtf8()));
    }

    // The record lookup finds a badge or a sequence of a slaughter day through the indexes, and a badge read
    // as text matches the number on file.
    void lookupUsesTheIndexes() {
        SuiteDbFixture fx;
        // The plan is taken on a station session, as the lookup itself runs on one.
        QSqlDatabase session = fx.openSession();
        if (fx.engine() == Engine::Server) {
            // The server part brings its own larger plant. This function's fixture then serves the
            // badge check at the end, which both engines share.
            serverLookupUsesTheIndexes();
        } else {
            const QString plan =
                queryPlan(session, station::statements::Q_RegistroAbate.text(platform::Dialect::SQLite));
            // Both columns in the brackets are searched by equality. With the date alone there,
            // every carcass of the day would be read to find one badge.
            QVERIFY2(plan.contains("USING INDEX REGISTRO_ABATE_DATA_CRACHA (DATA_ABATE=? AND CRACHA=?)"),
                     qPrintable(plan));
            QVERIFY2(plan.contains(
                         "USING INDEX REGISTRO_ABATE_DATA_SEQUENCIA (DATA_ABATE=? AND SEQUENCIA_ABATE=?)"),
                     qPrintable(plan));
            QVERIFY2(plan.contains("HISTORICO_ANOMALIA_REGISTRO_MOTIVO"), qPrintable(plan));
            QVERIFY2(plan.contains("LOTE_ABATE_CURRAL_LOTE"), qPrintable(plan));
            // A SCAN step reads row by row, where a SEARCH step goes straight to the rows through
            // an index or key.
            QVERIFY2(!plan.contains("SCAN RA"), qPrintable(plan));
        }

        // The order goes in first, then the lot that names it, then the carcass that names the
        // lot. The carcass has key 7 and the number 123 as its badge.
        fx.exec("INSERT INTO ORDEM_COMPRA_GADO VALUES (1, 1);"
                "INSERT INTO LOTE_ABATE VALUES (1, 1, 10, 1, NULL);"
                "INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CRACHA, SEQUENCIA_ABATE, "
                "DATA_ABATE) "
                "VALUES (7, 1, 123, 1, '2025-06-25')");
        // The badge is bound as text while the column holds a number. "0123" finds the row only if
        // the two are compared as numbers, since as texts "0123" and "123" differ.
        for (const QString& badge : {QStringLiteral("123"), QStringLiteral("0123")}) {
            QSqlQuery q(session);
            q.prepare(
                "SELECT ID_REGISTRO_ABATE FROM TULKO_PEC.REGISTRO_ABATE WHERE DATA_ABATE = ? AND CRACHA = ?");
            q.addBindValue(QStringLiteral("2025-06-25"));
            q.addBindValue(badge);
            QVERIFY(q.exec());
            QVERIFY2(q.next(), qPrintable(badge));
            QCOMPARE(q.value(0).toInt(), 7);
        }
    }

    // A value of the wrong kind is refused by both engines, as the server's column types refuse it: the
    // embedded tables are strict, so a text that is no number does not land in a number's column.
    void refusesWhatTheServerRefuses_data() {
        // Each insert has one value of the wrong kind, a text with letters for a number; the other
        // values are of the right kind.
        QTest::addColumn<QString>("insert");
        QTest::newRow("a lot number with letters")
            << "INSERT INTO LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, NUMERO_LOTE, ID_ORDEM_COMPRA_GADO) "
               "VALUES (900, 1, 'L-0800', NULL)";
        QTest::newRow("a key with letters") << "INSERT INTO GENERO (ID_GENERO, DESCRICAO) VALUES ('G1', 'x')";
        QTest::newRow("a flag with letters")
            << "INSERT INTO PARAMETROS (CODIGO_EMPRESA, ABATE_GENERO_NAO_NEGOCIADO) VALUES (900, 'sim')";
    }
    void refusesWhatTheServerRefuses() {
        QFETCH(QString, insert);
        SuiteDbFixture fx;
        // The raw connection is used, so the refusal has to come from the tables themselves and
        // not from a missing right of the station's login.
        QSqlQuery q(fx.raw());
        // The inserts name their tables without a schema. The server finds them through this
        // search path; the embedded side instead turns foreign keys off, so that a refusal there
        // is about the value's kind.
        if (fx.engine() == Engine::Server)
            QVERIFY(q.exec(QStringLiteral("SET search_path = tulko_pec, tulko, oracle, public, pg_catalog")));
        else
            QVERIFY(q.exec(QStringLiteral("PRAGMA foreign_keys = OFF")));
        QVERIFY2(!q.exec(insert), qPrintable(insert));
        // The same row with values of the right kinds is taken.
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO GENERO (ID_GENERO, DESCRICAO) VALUES (77, 'x')")),
                 qPrintable(q.lastError().text()));
    }

    // Every number and text column of the server's tables, walked: a value over its precision or its length
    // is refused by both engines (on the first row of each table the demo fills).
    void columnsHoldWhatTheServersHold() {
        // The demo is there to have a row in as many tables as possible, not for its size: one row
        // in a table is enough to try its columns.
        suitedb::DemoOptions demo;
        demo.headPerDay = 20;
        demo.historyRows = 20;
        SuiteDbFixture fx(demo);
        QSqlQuery q(fx.raw());
        const bool server = fx.engine() == Engine::Server;
        // The script is read line by line and relies on its layout: a table starts with CREATE
        // TABLE at the left edge, its columns are indented by four spaces, and a closing bracket
        // at the left edge ends it.
        static const QRegularExpression tableStart(QStringLiteral("^CREATE TABLE tulko_pec\\.(\\w+) \\("));
        // Captures the name, the type, the size and, when given, the scale. A column of another
        // type does not match and is passed over.
        static const QRegularExpression column(
            QStringLiteral("^    (\\w+)\\s+(NUMERIC|VARCHAR)\\((\\d+)(?:,\\s*(\\d+))?\\)"));
        QString table;
        int probed = 0;
        for (const QString& line : QString::fromUtf8(suitedb::server::script::kTables).split(u'\n')) {
            if (const auto start = tableStart.match(line); start.hasMatch()) {
                table = start.captured(1);
                continue;
            }
            if (line.startsWith(u')'))
                table.clear();
            // Column lines count only inside a table; an indented line elsewhere in the script is
            // ignored because the table's name is empty there.
            const auto match = column.match(line);
            if (table.isEmpty() || !match.hasMatch())
                continue;
            const QString name = match.captured(1);
            const int size = match.captured(3).toInt();
            // Without a scale the capture is empty and toInt() gives 0, which is what NUMERIC(n)
            // means.
            const int scale = match.captured(4).toInt();
            // The smallest step over the limit. NUMERIC(7,2) has room for 5 digits before the
            // point, so 1 and five zeros, 100000, is one digit too long; VARCHAR(3) gets four
            // letters.
            const QString tooBig = match.captured(2) == QLatin1String("NUMERIC")
                                       ? QStringLiteral("1") + QString(size - scale, u'0')
                                       : QStringLiteral("'") + QString(size + 1, u'x') + QStringLiteral("'");
            // Picks one existing row by its physical place, which needs no knowledge of the
            // table's key: ctid on the server, rowid in SQLite.
            const QString rowOf =
                server ? QStringLiteral("ctid = (SELECT MIN(ctid) FROM tulko_pec.%1)").arg(table)
                       : QStringLiteral("rowid = (SELECT MIN(rowid) FROM %1)").arg(table);
            const QString qualified = server ? QStringLiteral("tulko_pec.") + table : table;
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(qualified)) || !q.next())
                continue; // a table of one engine only
            // An update of an empty table changes no row and succeeds, so there would be nothing
            // to refuse the value.
            if (q.value(0).toInt() == 0)
                continue;
            const QString update =
                QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(qualified, name, tooBig, rowOf);
            // The update has to fail. As it is refused, the row keeps its value and the next
            // column is tried on the same, unchanged data.
            QVERIFY2(!q.exec(update), qPrintable(update));
            ++probed;
        }
        // Guards the parsing above: if the script's layout no longer fitted the patterns, the loop
        // would try nothing and the test would pass without having checked a column.
        QVERIFY2(probed > 50, qPrintable(QString::number(probed)));
    }
};

// Starts the tests with a core application and no display. The .moc file is included because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSuiteDbSchema)
#include "test_schema.moc"
