#include "platform/sqlerror.h"

#include <QTest>

// What the operator reads of a driver's error: the server engine's report cut down to its message and
// detail, every other driver's text as it comes.
class TestSqlError : public QObject {
    Q_OBJECT

private slots:
    void driverText_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("operador");
        // clang-format off
        QTest::newRow("raised by a routine")
            << "QPSQL: Unable to create query"
            << "ERROR:  falha provocada pelo teste\nCONTEXT:  PL/pgSQL function tulko_pec.f() line 1 at RAISE\n(P0001)"
            << "falha provocada pelo teste";
        QTest::newRow("with its detail")
            << "QPSQL: Unable to create query"
            << "ERROR:  duplicate key value violates unique constraint \"t_pkey\"\n"
               "DETAIL:  Key (a)=(1) already exists.\n(23505)"
            << "duplicate key value violates unique constraint \"t_pkey\" (Key (a)=(1) already exists.)";
        QTest::newRow("statement line and hint")
            << "QPSQL: Unable to prepare statement"
            << "ERROR:  syntax error at or near \"z\"\nLINE 1: SELECT x y z\n                   ^\n"
               "HINT:  a hint\n(42601)"
            << "syntax error at or near \"z\"";
        QTest::newRow("message of two lines")
            << "QPSQL: Unable to create query" << "ERROR:  first\nsecond\n(P0001)" << "first\nsecond";
        QTest::newRow("connection refused")
            << "QPSQL: Unable to connect"
            << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n"
            << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n";
        QTest::newRow("embedded database")
            << "Unable to fetch row" << "ERROR:  as written" << "ERROR:  as written";
        QTest::newRow("no database text") << "QPSQL: Unable to connect" << "" << "QPSQL: Unable to connect";
        // clang-format on
    }
    void driverText() {
        QFETCH(QString, driver);
        QFETCH(QString, database);
        QFETCH(QString, operador);
        QCOMPARE(platform::driverText(QSqlError(driver, database)), operador);
    }
};

QTEST_GUILESS_MAIN(TestSqlError)
#include "test_sqlerror.moc"
