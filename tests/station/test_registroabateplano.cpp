#include "platform/sqlparameters.h"
#include "station/statements.h"
#include "support/engine.h"
#include "support/suitedbfixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The record lookup runs at every reading on a table that grows by a day's slaughter each day: it must
// find the record through the date and badge or date and sequence indexes, and count the anomaly
// history through its record index, never by reading a whole table.
class TestRegistroAbatePlano : public QObject {
    Q_OBJECT

    // The lookup's values for a badge reading of 2025-06-10.
    static QVariant valor(const QString& parametro) {
        static const QHash<QString, QVariant> valores{
            {QStringLiteral("DATA_ABATE"), QStringLiteral("2025-06-10")},
            {QStringLiteral("SEQUENCIA_ABATE"), 12},
            {QStringLiteral("CODIGO_EMPRESA"), 1},
            {QStringLiteral("TIPO"), QStringLiteral("C")},
            {QStringLiteral("CRACHA"), QStringLiteral("12")}};
        return valores.value(parametro);
    }

    // The steps of the embedded database's plan for the lookup, as its session runs it.
    static QStringList planoEmbarcado(const QSqlDatabase& session) {
        const platform::PositionalSql sql =
            platform::toPositional(station::statements::Q_RegistroAbate.text(platform::Dialect::SQLite));
        QSqlQuery plan(session);
        if (!plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.text))
            return {plan.lastError().text()};
        for (int i = 0; i < sql.occurrences.size(); ++i)
            plan.bindValue(i, valor(sql.occurrences[i]));
        if (!plan.exec())
            return {plan.lastError().text()};
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        return steps;
    }

    // The lines of the server's plans for the lookup, prepared and run as the driver does (PREPARE, then
    // EXECUTE with the values), by the station's login: for the badge reading, then for a label reading,
    // as the server leaves out the branch of the other kind.
    static QStringList planoServidor(const QSqlDatabase& session) {
        const platform::PositionalSql sql =
            platform::toPositional(station::statements::Q_RegistroAbate.text(platform::Dialect::PostgreSQL));
        QString numbered;
        int occurrence = 0;
        for (const QChar c : sql.text)
            numbered += c == u'?'
                            ? QStringLiteral("$%1").arg(sql.names.indexOf(sql.occurrences[occurrence++]) + 1)
                            : QString(c);
        QSqlQuery plan(session);
        if (!plan.exec(QStringLiteral("PREPARE consulta AS ") + numbered))
            return {plan.lastError().text()};
        QStringList lines;
        for (const char* tipo : {"C", "E"}) {
            QStringList values;
            for (const QString& name : sql.names) {
                const QVariant value =
                    name == QLatin1String("TIPO") ? QString::fromLatin1(tipo) : valor(name);
                values << (value.typeId() == QMetaType::QString ? u'\'' + value.toString() + u'\''
                                                                : value.toString());
            }
            if (!plan.exec(QStringLiteral("EXPLAIN EXECUTE consulta(%1)").arg(values.join(u','))))
                return {plan.lastError().text()};
            while (plan.next())
                lines << plan.value(0).toString();
        }
        return lines;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    void lookupUsesTheDateIndexes() {
        SuiteDbFixture db;
        const bool servidor = db.engine() == Engine::Server;
        // A plant with some history: two companies, 20 days of 150 animals in lots of 30, each lot of its own
        // purchase order, each animal with two anomaly rows.
        db.exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
                    " INSERT INTO ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) SELECT i + 1, i % "
                    "2 + 1 "
                    "FROM n;"
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
                    " INSERT INTO LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, NUMERO_LOTE, ID_ORDEM_COMPRA_GADO)"
                    " SELECT i + 1, i % 5 + 1, 1000 + i, i + 1 FROM n;"
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
                    " INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CRACHA, SEQUENCIA_ABATE, "
                    "DATA_ABATE)"
                    " SELECT i + 1, i / 30 + 1, i % 150 + 1, i % 150 + 1, %1 FROM n;"
                    "INSERT INTO HISTORICO_ANOMALIA (ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO)"
                    " SELECT ID_REGISTRO_ABATE, 'I#D.I.A.' FROM REGISTRO_ABATE UNION ALL"
                    " SELECT ID_REGISTRO_ABATE, 'S#D.I.A.' FROM REGISTRO_ABATE;"
                    "%2")
                    .arg(servidor ? QStringLiteral("CAST('2025-06-01' AS pg_catalog.date) + i / 150")
                                  : QStringLiteral("date('2025-06-01', '+' || (i / 150) || ' days')"),
                         servidor ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE TULKO_PEC")));
        const QSqlDatabase session = db.openSession();

        const QStringList steps = servidor ? planoServidor(session) : planoEmbarcado(session);
        const QString all = steps.join(u'\n');

        for (const char* index : {"REGISTRO_ABATE_DATA_CRACHA", "REGISTRO_ABATE_DATA_SEQUENCIA",
                                  "HISTORICO_ANOMALIA_REGISTRO_MOTIVO"})
            QVERIFY2(all.contains(QLatin1String(index), Qt::CaseInsensitive), qPrintable(all));
        if (servidor) {
            // The server reads a table of a page or two whole, as it should; the tables that grow never.
            for (const char* table : {"REGISTRO_ABATE", "HISTORICO_ANOMALIA"})
                QVERIFY2(!all.contains(QStringLiteral("Seq Scan on %1 ").arg(QLatin1String(table)),
                                       Qt::CaseInsensitive),
                         qPrintable(all));
            return;
        }
        // No table is read whole: every step is a search by key or index.
        for (const QString& step : steps)
            QVERIFY2(!step.startsWith(QLatin1String("SCAN ")), qPrintable(all));
    }
};

QTEST_GUILESS_MAIN(TestRegistroAbatePlano)
#include "test_registroabateplano.moc"
