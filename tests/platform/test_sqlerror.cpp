/*
 * Checks two pure functions of an SQL error with table-driven tests, with no database opened. Each
 * _data method fills rows that QtTest feeds one at a time to the method of the same name, which
 * builds a QSqlError from the row and compares one result. The first pair compares the text
 * produced from an error, the second a yes or no about the session. Rows share no state, so their
 * order does not matter.
 */
#include "platform/sqlerror.h"

#include <QTest>

// What the operator reads of a driver's error: the server engine's report cut down to its message and
// detail, under the station's words for what the line can meet; every other driver's text as it comes.
class TestSqlError : public QObject {
    Q_OBJECT

private slots:
    // Columns are bound by name and type: each one must match a QFETCH in driverText(), and each
    // row must stream its values in this order.
    void driverText_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("operador");
        // clang-format off
        QTest::newRow("raised by a routine")
            << "QPSQL: Unable to create query"
            << "ERROR:  falha provocada pelo teste\nCONTEXT:  PL/pgSQL function tulko_pec.f() line 1 at RAISE\n(P0001)"
            << "P0001" << "falha provocada pelo teste";
        // The detail joins the message on one line, in parentheses, while the closing line with
        // the code is dropped.
        QTest::newRow("with its detail")
            << "QPSQL: Unable to create query"
            << "ERROR:  duplicate key value violates unique constraint \"t_pkey\"\n"
               "DETAIL:  Key (a)=(1) already exists.\n(23505)"
            << "23505" << "duplicate key value violates unique constraint \"t_pkey\" (Key (a)=(1) already exists.)";
        // The LINE excerpt, its caret line and the hint are all cut, which leaves only the first
        // line without its ERROR prefix.
        QTest::newRow("statement line and hint")
            << "QPSQL: Unable to prepare statement"
            << "ERROR:  syntax error at or near \"z\"\nLINE 1: SELECT x y z\n                   ^\n"
               "HINT:  a hint\n(42601)"
            << "42601" << "syntax error at or near \"z\"";
        // The message does not end at its first line break: "second" belongs to it, and only the
        // code line goes.
        QTest::newRow("message of two lines")
            << "QPSQL: Unable to create query" << "ERROR:  first\nsecond\n(P0001)" << "P0001" << "first\nsecond";
        // With no ERROR prefix and no code there is nothing to cut, so even the trailing line
        // break stays.
        QTest::newRow("connection refused")
            << "QPSQL: Unable to connect"
            << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n" << ""
            << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n";
        // What the operator can meet on the line comes in the station's words, the server's under them.
        QTest::newRow("disk full")
            << "QPSQL: Unable to create query"
            << "ERROR:  could not extend file \"base/16384/16390\": No space left on device\n"
               "HINT:  Check free disk space.\n(53100)"
            << "53100"
            << "O servidor do banco de dados está sem espaço em disco.\n"
               "could not extend file \"base/16384/16390\": No space left on device";
        QTest::newRow("statement cancelled")
            << "QPSQL: Unable to create query" << "ERROR:  canceling statement due to user request\n(57014)"
            << "57014"
            << "O comando foi cancelado no servidor do banco de dados.\ncanceling statement due to user request";
        // This message opens like the cancelled one above, but its code is 55P03 instead of 57014
        // and it gets a different first line.
        QTest::newRow("lock timeout")
            << "QPSQL: Unable to create query" << "ERROR:  canceling statement due to lock timeout\n(55P03)"
            << "55P03" << "O registro está em uso por outra estação.\ncanceling statement due to lock timeout";
        // The code equals that of the disk full row, yet no station wording is added: a code alone
        // does not select it.
        QTest::newRow("a code of another engine")
            << "Unable to fetch row" << "ORA-01653: unable to extend table" << "53100"
            << "ORA-01653: unable to extend table";
        // An ERROR prefix alone does not cause cutting either; the text keeps it here.
        QTest::newRow("embedded database")
            << "Unable to fetch row" << "ERROR:  as written" << "" << "ERROR:  as written";
        // An empty database text falls back to the driver's own text, so the operator never gets a
        // blank message here.
        QTest::newRow("no database text") << "QPSQL: Unable to connect" << "" << "" << "QPSQL: Unable to connect";
        // clang-format on
    }
    void driverText() {
        QFETCH(QString, driver);
        QFETCH(QString, database);
        QFETCH(QString, code);
        QFETCH(QString, operador);
        QCOMPARE(platform::driverText(QSqlError(driver, database, QSqlError::StatementError, code)),
                 operador);
    }

    // The codes by which each driver says the session under a statement is gone, which its connection may
    // not show: the station then makes a new session rather than showing the error.
    void sessionEnded_data() {
        // The first column is the driver's name, passed as a separate argument; the second is the
        // text stored inside the error.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("ended");
        const QString psql = QStringLiteral("QPSQL: Unable to create query");
        const QString oci = QStringLiteral("Unable to execute statement");
        QTest::newRow("server: terminated") << "QPSQL" << psql << "57P01" << true;
        QTest::newRow("server: connection failure") << "QPSQL" << psql << "08006" << true;
        QTest::newRow("server: refused row") << "QPSQL" << psql << "23505" << false;
        QTest::newRow("server: lock timeout") << "QPSQL" << psql << "55P03" << false;
        // Oracle codes come as bare numbers, without the ORA prefix or leading zeros: 28 stands
        // for ORA-00028.
        QTest::newRow("Oracle: end of file on the channel") << "QOCI" << oci << "3113" << true;
        QTest::newRow("Oracle: receive timeout") << "QOCI" << oci << "12609" << true;
        QTest::newRow("Oracle: session killed") << "QOCI" << oci << "28" << true;
        QTest::newRow("Oracle: unique constraint") << "QOCI" << oci << "1" << false;
        QTest::newRow("Oracle: resource busy") << "QOCI" << oci << "54" << false;
        // The same code 57P01 counts as an ended session under QPSQL, so this row pins that codes
        // are read per driver.
        QTest::newRow("embedded: a server's code") << "QSQLITE"
                                                   << "Unable to fetch row"
                                                   << "57P01" << false;
    }
    void sessionEnded() {
        QFETCH(QString, driver);
        QFETCH(QString, driverText);
        QFETCH(QString, code);
        QFETCH(bool, ended);
        // The database text and the error type are the same for every row, so the verdict has to
        // come from the other values.
        QCOMPARE(platform::sessionEnded(
                     driver, QSqlError(driverText, QStringLiteral("x"), QSqlError::StatementError, code)),
                 ended);
    }
};

QTEST_GUILESS_MAIN(TestSqlError)
#include "test_sqlerror.moc"
