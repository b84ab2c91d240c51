#include "suitedb/routines.h"
#include "suitedb/session.h"
#include "support/suitedbfixture.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// The value of an expression as text: NULL, a number as written by QString::number, or a quoted text; an
// error as "error: <message>".
QString evaluate(const QSqlDatabase& db, const QString& expression) {
    QSqlQuery q(db);
    if (!q.exec("SELECT " + expression))
        return "error: " + q.lastError().databaseText();
    if (!q.next())
        return "no row";
    const QVariant v = q.value(0);
    if (v.isNull())
        return "NULL";
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return "'" + v.toString() + "'";
    }
}

} // namespace

class TestSuiteDbRoutines : public QObject {
    Q_OBJECT

    SuiteDbFixture* fx = nullptr;
    QSqlDatabase session;

private slots:
    void initTestCase() {
        fx = new SuiteDbFixture;
        session = fx->openSession();
    }
    void cleanupTestCase() {
        session = QSqlDatabase();
        delete fx;
    }

    void oracleFunctions_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");

        // clang-format off
        QTest::newRow("decode null matches null") << "DECODE(NULL, NULL, 'null', 'other')" << "'null'";
        QTest::newRow("decode value does not match null") << "DECODE(1, NULL, 'null', 'other')" << "'other'";
        QTest::newRow("decode empty text is null") << "DECODE('', NULL, 'null')" << "'null'";
        QTest::newRow("decode second pair") << "DECODE(2, 1, 'one', 2, 'two', 'other')" << "'two'";
        QTest::newRow("decode default") << "DECODE(3, 1, 'one', 2, 'two', 'other')" << "'other'";
        QTest::newRow("decode no default") << "DECODE(3, 1, 'one', 2, 'two')" << "NULL";
        QTest::newRow("decode zero means any") << "DECODE(5, 0, 'any', 5)" << "5";
        QTest::newRow("decode numbers by value") << "DECODE(1.0, 1, 'same')" << "'same'";
        QTest::newRow("decode text to number") << "DECODE('1', 1, 'converted')" << "'converted'";
        QTest::newRow("decode texts") << "DECODE('M', 'X', 'both', 'M')" << "'M'";
        QTest::newRow("decode number to text") << "DECODE(10, '10', 'as text')" << "'as text'";
        QTest::newRow("decode invalid number")
            << "DECODE('abc', 1, 'x')" << "error: ORA-01722: invalid number";
        QTest::newRow("decode too few")
            << "DECODE(1, 2)" << "error: ORA-00938: not enough arguments for function";

        QTest::newRow("nvl null") << "NVL(NULL, 7)" << "7";
        QTest::newRow("nvl empty text") << "NVL('', 'b')" << "'b'";
        QTest::newRow("nvl zero stays") << "NVL(0, 7)" << "0";
        QTest::newRow("nvl value") << "NVL('a', 'b')" << "'a'";

        QTest::newRow("months same day") << "MONTHS_BETWEEN('2025-06-25', '2025-01-25')" << "5";
        QTest::newRow("months same day, times ignored")
            << "MONTHS_BETWEEN('2025-06-25 23:00:00', '2025-01-25 01:00:00')" << "5";
        QTest::newRow("months last days") << "MONTHS_BETWEEN('2024-02-29', '2024-01-31')" << "1";
        QTest::newRow("months last days, short month") << "MONTHS_BETWEEN('2023-02-28', '2022-11-30')" << "3";
        QTest::newRow("months not last day")
            << "MONTHS_BETWEEN('2024-02-28', '2024-01-31')" << "0.903225806451613";
        QTest::newRow("months fraction")
            << "MONTHS_BETWEEN('1995-02-02', '1995-01-01')" << "1.03225806451613";
        QTest::newRow("months negative")
            << "MONTHS_BETWEEN('2024-01-01', '2024-03-15')" << "-2.45161290322581";
        QTest::newRow("months time of day")
            << "MONTHS_BETWEEN('2025-01-02 12:00:00', '2025-01-01')" << "0.0483870967741935";
        QTest::newRow("months null") << "MONTHS_BETWEEN(NULL, '2025-01-01')" << "NULL";
        QTest::newRow("months bad date") << "MONTHS_BETWEEN('25/06/2025', '2025-01-01')"
                                         << "error: ORA-01861: literal does not match format string";

        QTest::newRow("concat null is empty") << "ORA_CONCAT(5, ' - ', NULL)" << "'5 - '";
        QTest::newRow("concat all null is null") << "ORA_CONCAT(NULL, '')" << "NULL";
        QTest::newRow("concat texts") << "ORA_CONCAT('a', 'b', 'c')" << "'abc'";
        QTest::newRow("concat whole real") << "ORA_CONCAT(2.0)" << "'2'";
        QTest::newRow("concat decimal") << "ORA_CONCAT(1.5)" << "'1.5'";
        QTest::newRow("concat below one") << "ORA_CONCAT(0.5, '|', -0.25)" << "'.5|-.25'";
        QTest::newRow("concat binary fraction") << "ORA_CONCAT(0.1 + 0.2)" << "'.3'";
        QTest::newRow("concat large") << "ORA_CONCAT(1e20)" << "'100000000000000000000'";
        QTest::newRow("concat small") << "ORA_CONCAT(0.00001)" << "'.00001'";

        QTest::newRow("upper accented") << "UPPER('ação é über')" << "'AÇÃO É ÜBER'";
        QTest::newRow("lower accented") << "LOWER('ÇÃO ÉÂ')" << "'ção éâ'";
        QTest::newRow("upper null") << "UPPER(NULL)" << "NULL";
        QTest::newRow("upper in like") << "UPPER('coração') LIKE UPPER('%ÇÃ%')" << "1";
        QTest::newRow("like is case-sensitive") << "'Nelore' LIKE 'nel%'" << "0";

        QTest::newRow("nls set-up") << "TULKO_SET_NLS_PARAMETERS()" << "NULL";
        QTest::newRow("user") << "ORA_USER()" << "'ESTACAO'";
        // clang-format on
    }
    void oracleFunctions() {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(evaluate(session, expression), expected);
    }

    void roleNeedsItsPassword_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        const QString right = SuiteDbFixture::testCredentials().rolePassword;
        // clang-format off
        QTest::newRow("right") << "TULKO_USER" << right << "NULL";
        QTest::newRow("any letter case") << "tulko_user" << right << "NULL";
        QTest::newRow("wrong") << "TULKO_USER" << right.toLower()
                               << "error: ORA-01979: missing or invalid password for role 'TULKO_USER'";
        QTest::newRow("missing") << "TULKO_USER" << QString()
                                 << "error: ORA-01979: missing or invalid password for role 'TULKO_USER'";
        QTest::newRow("other role")
            << "DBA" << right << "error: ORA-01924: role 'DBA' not granted or does not exist";
        // clang-format on
    }
    void roleNeedsItsPassword() {
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QSqlDatabase db =
            QSqlDatabase::addDatabase("QSQLITE", "role-" + QString::fromLatin1(QTest::currentDataTag()));
        suitedb::openSession(db, fx->path(), fx->credentials().user, fx->credentials().password);
        QSqlQuery q(db);
        q.prepare("SELECT TULKO_SET_ROLE(?, ?)");
        q.addBindValue(role);
        q.addBindValue(password);
        const QString result = q.exec() ? (q.next() && q.isNull(0) ? "NULL" : "value")
                                        : "error: " + q.lastError().databaseText();
        QCOMPARE(result, expected);
        const bool enabled = q.exec("SELECT COUNT(*) FROM TULKO_PEC.IDADE");
        QCOMPARE(enabled, expected == "NULL");
    }

    void companyBelongsToTheSession() {
        QSqlDatabase fresh = QSqlDatabase::addDatabase("QSQLITE", "company-fresh");
        suitedb::openSession(fresh, fx->path(), fx->credentials().user, fx->credentials().password);
        QSqlDatabase second = fx->openSession(2);
        QCOMPARE(evaluate(fresh, "TULKO_GET_EMPRESA()"), QString("0"));
        QCOMPARE(evaluate(second, "TULKO_GET_EMPRESA()"), QString("2"));
        QCOMPARE(evaluate(session, "TULKO_GET_EMPRESA()"), QString("1"));

        QCOMPARE(evaluate(fresh, "TULKO_SET_EMPRESA(3.0)"), QString("NULL"));
        QCOMPARE(evaluate(fresh, "TULKO_GET_EMPRESA()"), QString("3"));
        QCOMPARE(evaluate(second, "TULKO_GET_EMPRESA()"), QString("2"));
        QCOMPARE(evaluate(fresh, "TULKO_SET_EMPRESA('x')"),
                 QString("error: ORA-06502: PL/SQL: numeric or value error"));
        QCOMPARE(evaluate(fresh, "TULKO_GET_EMPRESA()"), QString("3"));
    }

    void sysdateReadsTheServerClock() {
        const auto serverTime = [&] {
            return QDateTime::fromString(evaluate(session, "SYSDATE()").mid(1, 19), "yyyy-MM-dd HH:mm:ss");
        };
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(serverTime())) <= 2);
        // Another process sets the clock apart while the session is open: the next reading follows it.
        suitedb::setServerClockOffset(fx->path(), 3 * 3600 + 60);
        const qint64 apart = QDateTime::currentDateTime().secsTo(serverTime());
        suitedb::setServerClockOffset(fx->path(), 0);
        QVERIFY2(qAbs(apart - (3 * 3600 + 60)) <= 2, qPrintable(QString::number(apart)));
    }

    void nextDestinationComesFromTheTable_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("moves on") << "7, 'CRO', 'CRO#UE', 0, 'AB', 2" << "3";
        QTest::newRow("decimal key") << "7, 'CRO', 'CRO#UE', 0, 'AB', 2.0" << "3";
        QTest::newRow("other motive") << "7, 'CRO', 'I#D.I.A.', 0, 'AB', 2" << "NULL";
        QTest::newRow("last of the chain") << "7, 'CRO', 'CRO#CHN', 0, 'AB', 3" << "NULL";
        QTest::newRow("no motive") << "7, 'CRO', NULL, 0, 'AB', 2" << "NULL";
        QTest::newRow("no destination") << "7, 'CRO', 'CRO#UE', 0, 'AB', NULL" << "NULL";
        // clang-format on
    }
    void nextDestinationComesFromTheTable() {
        QFETCH(QString, arguments);
        QFETCH(QString, expected);
        if (fx->scalar("SELECT COUNT(*) FROM PROXIMA_PROCEDENCIA").toInt() == 0) {
            fx->exec("INSERT INTO MOTIVO_DESCLASSIFICACAO (SIGLA) VALUES ('CRO#UE'), ('CRO#CHN');"
                     "INSERT INTO DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA) VALUES (2, 'EXP'), (3, 'CHN');"
                     "INSERT INTO PROXIMA_PROCEDENCIA VALUES (2, 'CRO#UE', 3);");
        }
        QCOMPARE(evaluate(session, "RETORNA_PROXIMA_PROCEDENCIA(" + arguments + ")"), expected);
    }
};

QTEST_GUILESS_MAIN(TestSuiteDbRoutines)
#include "test_routines.moc"
