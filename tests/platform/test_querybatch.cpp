#include "platform/answersahead.h"
#include "platform/error.h"
#include "platform/query.h"
#include "platform/querybatch.h"
#include "platform/statementcount.h"
#include "support/engine.h"
#include "support/suitedbfixture.h"

#include <QSqlQuery>
#include <QTest>

#include <cmath>

using namespace platform;

namespace {

// A column of each kind the station reads, from literal values cast as the suite's columns are typed.
struct Column {
    const char* name;
    const char* sqlite;
    const char* server;
    ParamType type;
    QVariant value;
};

const QVector<Column>& columns() {
    static const QVector<Column> all{
        {"INTEIRO", "CAST(:P AS INTEGER)", "CAST(:P AS INTEGER)", ParamType::Integer, 42},
        {"GRANDE", "CAST(:P AS INTEGER)", "CAST(:P AS BIGINT)", ParamType::Integer, 9000000000LL},
        {"NUMERO", "CAST(:P AS NUMERIC)", "CAST(:P AS NUMERIC(10,0))", ParamType::Decimal, 1234567},
        {"DECIMAL", "CAST(:P AS NUMERIC)", "CAST(:P AS NUMERIC(12,2))", ParamType::Decimal, 12.5},
        {"PEQUENO", "CAST(:P AS NUMERIC)", "CAST(:P AS NUMERIC(2,0))", ParamType::Decimal, 7},
        {"LIVRE", "CAST(:P AS NUMERIC)", "CAST(:P AS NUMERIC)", ParamType::Decimal, 0.1},
        {"TEXTO", "CAST(:P AS TEXT)", "CAST(:P AS VARCHAR(20))", ParamType::Text, QStringLiteral("Mão 'x'")},
        {"SIGLA", "CAST(:P AS TEXT)", "CAST(:P AS CHAR(3))", ParamType::Text, QStringLiteral("SB")},
        {"DIA", ":P", "CAST(:P AS DATE)", ParamType::Date, QDate(2026, 12, 18)},
        {"MOMENTO", ":P", "CAST(:P AS TIMESTAMP)", ParamType::DateTime,
         QDateTime(QDate(2026, 12, 18), QTime(5, 6, 7, 890))},
        {"NULO", "CAST(:P AS NUMERIC)", "CAST(:P AS NUMERIC(10,0))", ParamType::Decimal, QVariant()},
        {"VAZIO", "CAST(:P AS TEXT)", "CAST(:P AS VARCHAR(20))", ParamType::Text, QString()},
    };
    return all;
}

// One query of a column: its value bound, read back, twice (two rows), or no row at all.
void bindColumn(Query& q, const Column& column, bool empty) {
    const bool sqlite = q.dialect() == Dialect::SQLite;
    q.setSql(QStringLiteral(
                 "SELECT %1 AS %2, 1 AS LINHA FROM (SELECT 1 AS N UNION ALL SELECT 2) T WHERE :VAZIA = 0")
                 .arg(QLatin1String(sqlite ? column.sqlite : column.server), QLatin1String(column.name)));
    q.setParam(QStringLiteral("P"), column.type, column.value);
    q.setParam(QStringLiteral("VAZIA"), ParamType::Integer, empty ? 1 : 0);
}

QString describe(const QVariant& v) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(v.metaType().name()), v.toString());
}

} // namespace

// Queries sent together answer exactly what each answers alone, stop where one of them is refused, and on
// the server cost one round trip.
class TestQueryBatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }

    void answersAsEachAloneDoes() {
        SuiteDbFixture suite;
        const QSqlDatabase db = suite.openSession();
        std::vector<std::unique_ptr<Query>> alone, together;
        QueryBatch batch(db);
        for (const Column& column : columns()) {
            for (const bool empty : {false, true}) {
                alone.push_back(std::make_unique<Query>(db));
                bindColumn(*alone.back(), column, empty);
                alone.back()->open();
                together.push_back(std::make_unique<Query>(db));
                bindColumn(*together.back(), column, empty);
                batch.open(*together.back());
            }
        }
        const qint64 statements = StatementCount::of(db);
        const qint64 roundTrips = StatementCount::roundTripsOf(db);
        batch.run();
        QCOMPARE(StatementCount::of(db) - statements, qint64(together.size()));
        QCOMPARE(StatementCount::roundTripsOf(db) - roundTrips,
                 currentEngine() == Engine::Server ? qint64(1) : qint64(together.size()));
        for (std::size_t i = 0; i < alone.size(); ++i) {
            Query& a = *alone[i];
            Query& t = *together[i];
            QVERIFY(t.isOpen());
            QCOMPARE(t.fieldNames(), a.fieldNames());
            QCOMPARE(t.recordCount(), a.recordCount());
            for (; !a.eof(); a.next(), t.next())
                for (int c = 0; c < a.fieldCount(); ++c)
                    QCOMPARE(describe(t.value(c)), describe(a.value(c)));
        }
        // The same batch again runs on what the connection prepared the first time.
        for (const auto& query : together)
            query->close();
        batch.run();
        QCOMPARE(together.front()->recordCount(), 2);
    }

    void stopsAtTheFirstRefusal() {
        SuiteDbFixture suite;
        QSqlDatabase db = suite.openSession();
        // Not a statement the server prepares: run as it is.
        QSqlQuery create(db);
        QVERIFY(create.exec(
            QStringLiteral("CREATE TEMP TABLE LOTE_TESTE (ID INTEGER PRIMARY KEY, NOME VARCHAR(10))")));
        create.finish();
        const auto insert = [&](Query& q, int id) {
            q.setSql(QStringLiteral("INSERT INTO LOTE_TESTE (ID, NOME) VALUES (:ID, 'x')"));
            q.setParam(QStringLiteral("ID"), ParamType::Integer, id);
        };
        Query first(db), twice(db), after(db);
        insert(first, 1);
        insert(twice, 1);
        insert(after, 2);
        // What the refusal says when its statement runs alone.
        QString alone;
        {
            Query q(db);
            insert(q, 7);
            q.execute();
            insert(q, 7);
            try {
                q.execute();
            } catch (const DatabaseError& e) {
                alone = e.message();
            }
            QVERIFY(!alone.isEmpty());
            q.setSql(QStringLiteral("DELETE FROM LOTE_TESTE"));
            q.execute();
        }
        // Inside a transaction, as the station writes: one by one, the statements after a refusal would not
        // run either.
        QVERIFY(db.transaction());
        QueryBatch batch(db);
        batch.execute(first);
        batch.execute(twice);
        batch.execute(after);
        try {
            batch.run();
            QFAIL("the duplicate key was not refused");
        } catch (const ConnectionLost&) {
            QFAIL("a refusal came as a lost connection");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), alone.replace(QStringLiteral("(7)"), QStringLiteral("(1)")));
        }
        QCOMPARE(first.rowsAffected(), 1);
        QCOMPARE(after.rowsAffected(), -1); // not run
        QVERIFY(db.rollback());

        // Asked ahead, a refused question keeps its refusal for the step that asks it; the ones after it did
        // not run, and their steps ask them themselves.
        AnswersAhead ahead;
        for (const char* sql :
             {"SELECT COUNT(*) AS N FROM LOTE_TESTE", "SELECT NOPE AS N FROM LOTE_TESTE", "SELECT 2 AS N"}) {
            Query question(db);
            question.setSql(QString::fromLatin1(sql));
            ahead.ask(question);
        }
        ahead.send();
        Query again(db);
        again.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM LOTE_TESTE"));
        QVERIFY(ahead.take(again));
        QCOMPARE(again.asInteger(QStringLiteral("N")), 0);
        QVERIFY(!ahead.take(again)); // taken once
        Query refused(db), afterRefused(db);
        refused.setSql(QStringLiteral("SELECT NOPE AS N FROM LOTE_TESTE"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ahead.take(refused));
        afterRefused.setSql(QStringLiteral("SELECT 2 AS N"));
        QVERIFY(!ahead.take(afterRefused));
    }
};

QTEST_GUILESS_MAIN(TestQueryBatch)
#include "test_querybatch.moc"
