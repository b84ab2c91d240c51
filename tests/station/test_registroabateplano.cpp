#include "platform/sqlparameters.h"
#include "session/statements_station.h"
#include "support/suitedbfixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The record lookup runs at every reading on a table that grows by a day's slaughter each day: it must
// find the record through the date and badge or date and sequence indexes, and count the anomaly
// history through its record index, never by reading a whole table.
class TestRegistroAbatePlano : public QObject {
    Q_OBJECT

private slots:
    void lookupUsesTheDateIndexes() {
        SuiteDbFixture db;
        // A plant with some history: two companies, 20 days of 150 animals in lots of 30, each lot of its own
        // purchase order, each animal with two anomaly rows.
        db.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
            " INSERT INTO ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) SELECT i + 1, i % 2 + 1 "
            "FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
            " INSERT INTO LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, NUMERO_LOTE, ID_ORDEM_COMPRA_GADO)"
            " SELECT i + 1, i % 5 + 1, 1000 + i, i + 1 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
            " INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CRACHA, SEQUENCIA_ABATE, "
            "DATA_ABATE)"
            " SELECT i + 1, i / 30 + 1, i % 150 + 1, i % 150 + 1, date('2025-06-01', '+' || (i / 150) || ' "
            "days')"
            " FROM n;"
            "INSERT INTO HISTORICO_ANOMALIA (ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO)"
            " SELECT ID_REGISTRO_ABATE, 'I#D.I.A.' FROM REGISTRO_ABATE UNION ALL"
            " SELECT ID_REGISTRO_ABATE, 'S#D.I.A.' FROM REGISTRO_ABATE;"
            "ANALYZE TULKO_PEC;"));
        QSqlDatabase session = db.openSession();

        const platform::PositionalSql sql = platform::toPositional(
            session::catalog::station::Q_RegistroAbate.text(platform::Dialect::SQLite));
        QSqlQuery plan(session);
        QVERIFY2(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.text),
                 qPrintable(plan.lastError().text()));
        const QHash<QString, QVariant> values{{QStringLiteral("DATA_ABATE"), QStringLiteral("2025-06-10")},
                                              {QStringLiteral("SEQUENCIA_ABATE"), 12},
                                              {QStringLiteral("CODIGO_EMPRESA"), 1},
                                              {QStringLiteral("TIPO"), QStringLiteral("C")},
                                              {QStringLiteral("CRACHA"), QStringLiteral("12")}};
        for (int i = 0; i < sql.occurrences.size(); ++i)
            plan.bindValue(i, values.value(sql.occurrences[i]));
        QVERIFY2(plan.exec(), qPrintable(plan.lastError().text()));
        QStringList details;
        while (plan.next())
            details << plan.value(3).toString();
        const QString all = details.join(u'\n');

        QVERIFY2(all.contains(QLatin1String("USING INDEX REGISTRO_ABATE_DATA_CRACHA")), qPrintable(all));
        QVERIFY2(all.contains(QLatin1String("USING INDEX REGISTRO_ABATE_DATA_SEQUENCIA")), qPrintable(all));
        QVERIFY2(all.contains(QLatin1String("HISTORICO_ANOMALIA_REGISTRO_MOTIVO")), qPrintable(all));
        // No table is read whole: every step is a search by key or index.
        for (const QString& step : details)
            QVERIFY2(!step.startsWith(QLatin1String("SCAN ")), qPrintable(all));
    }
};

QTEST_GUILESS_MAIN(TestRegistroAbatePlano)
#include "test_registroabateplano.moc"
