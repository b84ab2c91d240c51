/*
 * Evaluates SQL expressions on the embedded database and on the server and compares the answers,
 * written as text, with the expected ones. The fixture and its company 1 session are made on first
 * use for each engine and shared by the test functions, so a test that changes shared state has to
 * put it back or allow for it. Tests of logins and of the session's company open connections of
 * their own. evaluate() turns a value, a NULL or an error into one comparable text, which lets a
 * table row expect a failure just as it expects a result.
 */
#include "platform/error.h"
#include "suitedb/routines.h"
#include "suitedb/server.h"
#include "support/engine.h"
#include "support/suitedbfixture.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <map>
#include <memory>

namespace {

// The database's own words of a failure: the server's primary message, without its severity, position and
// context lines.
QString messageOf(const QSqlError& error) {
    // The server's driver gives several lines, of which the first carries the message.
    const QString first = error.databaseText().section(u'\n', 0, 0);
    // The prefix is 8 characters long with its two spaces, hence mid(8). A text without it, as
    // SQLite gives, passes unchanged.
    return first.startsWith(QLatin1String("ERROR:  ")) ? first.mid(8) : first;
}

// Whether the first value of the current row is NULL, or the void of a server routine that returns nothing
// (whose driver reads it as 0).
bool answersNothing(const QSqlQuery& q) {
    constexpr int kVoidType = 2278; // the server's type of a routine's answer when it has none
    // isNull() alone would miss a void answer, since its value is read as 0 and not as NULL.
    return q.isNull(0) || q.record().field(0).typeID() == kVoidType;
}

// The value of an expression as text: NULL, a number as written by QString::number (a truth value as 1 or
// 0), or a quoted text; an error as "error: <message>".
QString evaluate(const QSqlDatabase& db, const QString& expression) {
    QSqlQuery q(db);
    // The expression goes into the statement as it stands, so its literals keep the types the SQL
    // gives them; bound values would be typed by the driver instead.
    if (!q.exec("SELECT " + expression))
        return "error: " + messageOf(q.lastError());
    if (!q.next())
        return "no row";
    // Must come before the value is read: a void answer would otherwise be written as a number.
    if (answersNothing(q))
        return "NULL";
    // The type the driver reports chooses the form, so a result of the right value but the wrong
    // type still fails: the number 5 is written 5, the text is written '5'.
    const QVariant v = q.value(0);
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        // Fifteen significant digits hide the last bits of a binary fraction: 28/31 is written
        // 0.903225806451613.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        // The server answers a comparison with a truth value and SQLite with an integer; both come
        // out as 1 or 0.
        return v.toBool() ? "1" : "0";
    default:
        return "'" + v.toString() + "'";
    }
}

} // namespace

// The fixtures live as long as the test run and not one function, which spares a new suite
// database for each of the many rows.
class TestSuiteDbRoutines : public QObject {
    Q_OBJECT

    std::map<Engine, std::unique_ptr<SuiteDbFixture>> fixtures_;
    // One open session for each engine, filled together with its fixture in fx().
    std::map<Engine, QSqlDatabase> sessions_;

    // The engine's suite database, made by the first test that needs it and shared by the rest.
    SuiteDbFixture& fx() {
        // operator[] puts an empty pointer in for an engine not seen before, and the reference
        // lets the code below fill that same slot.
        std::unique_ptr<SuiteDbFixture>& fixture = fixtures_[currentEngine()];
        if (!fixture) {
            fixture = std::make_unique<SuiteDbFixture>();
            sessions_[currentEngine()] = fixture->openSession();
        }
        return *fixture;
    }
    // A session of company 1 on it.
    QSqlDatabase session() {
        // Called for its effect: without it the map could answer with an invalid, default-made
        // connection.
        fx();
        // A QSqlDatabase is a handle, so the copy works on the same connection and sees the same
        // session state.
        return sessions_[currentEngine()];
    }
    static bool onServer() { return currentEngine() == Engine::Server; }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() {
        // The session handles go first, while the databases behind them still exist.
        sessions_.clear();
        fixtures_.clear();
    }

    // Each case in the embedded database's text, and in the server's where it differs there: an untyped
    // literal given the type a column or a cast parameter has in the catalog's server texts, the session's
    // routines by their server names, a failure in the server's own words.
    void oracleFunctions_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("serverExpression");
        QTest::addColumn<QString>("serverExpected");
        QTest::addColumn<QString>("noServerCase"); // why the server has no such case
        // Adds a case for both engines. A server text left out falls back to the embedded one, so
        // a row names just what differs there.
        const auto both = [](const char* name, const QString& expression, const QString& expected,
                             const QString& serverExpression = {}, const QString& serverExpected = {}) {
            QTest::newRow(name) << expression << expected
                                << (serverExpression.isEmpty() ? expression : serverExpression)
                                << (serverExpected.isEmpty() ? expected : serverExpected) << QString();
        };
        // Adds a case the server lacks. The reason must not be empty, for a non-empty noServerCase
        // is what makes the server's run skip the row.
        const auto embeddedOnly = [](const char* name, const QString& expression, const QString& expected,
                                     const char* why) {
            QTest::newRow(name) << expression << expected << QString() << QString() << QString::fromUtf8(why);
        };
        const char* emptyText =
            "An empty text is a text on the server, not NULL; the module binds one as NULL";
        const char* numberText =
            "The server's CONCAT writes numbers as PostgreSQL does (2.0, 0.5); its texts "
            "concatenate only whole-number codes";

        // clang-format off
        both("decode null matches null", "DECODE(NULL, NULL, 'null', 'other')", "'null'",
             "DECODE(NULL::text, NULL, 'null', 'other')");
        // NULL as a search value matches NULL alone, so 1 goes on to the default.
        both("decode value does not match null", "DECODE(1, NULL, 'null', 'other')", "'other'");
        embeddedOnly("decode empty text is null", "DECODE('', NULL, 'null')", "'null'", emptyText);
        // After the first argument come pairs of search and result: 1 does not match, 2 does, and
        // its result 'two' is the answer.
        both("decode second pair", "DECODE(2, 1, 'one', 2, 'two', 'other')", "'two'");
        both("decode default", "DECODE(3, 1, 'one', 2, 'two', 'other')", "'other'");
        // With an even number of arguments nothing is left over as a default, and no match gives
        // NULL.
        both("decode no default", "DECODE(3, 1, 'one', 2, 'two')", "NULL");
        // Here 5 does not match 0 and the default is the answer. The embedded function returns it
        // as the number it was given; on the server the results share one type, so it comes back
        // as text.
        both("decode zero means any", "DECODE(5, 0, 'any', 5)", "5", "DECODE(5, 0, 'any', '5')", "'5'");
        both("decode numbers by value", "DECODE(1.0, 1, 'same')", "'same'", "DECODE(1.0, 1::numeric, 'same')");
        // The value is converted to the type of the search value: '1' becomes a number here, 10
        // becomes a text two rows below, and 'abc' fails as a number in the row after that.
        both("decode text to number", "DECODE('1', 1, 'converted')", "'converted'");
        both("decode texts", "DECODE('M', 'X', 'both', 'M')", "'M'", "DECODE('M'::varchar, 'X', 'both', 'M')");
        both("decode number to text", "DECODE(10, '10', 'as text')", "'as text'");
        both("decode invalid number", "DECODE('abc', 1, 'x')", "error: ORA-01722: invalid number",
             {}, R"(error: invalid input syntax for type integer: "abc")");
        // DECODE needs at least a value, a search and a result. The server reports the missing
        // argument as an unknown function, since none takes two integers.
        both("decode too few", "DECODE(1, 2)", "error: ORA-00938: not enough arguments for function",
             {}, "error: function decode(integer, integer) does not exist");

        both("nvl null", "NVL(NULL, 7)", "7", "NVL(NULL::integer, 7)");
        embeddedOnly("nvl empty text", "NVL('', 'b')", "'b'", emptyText);
        // Zero is a value, not a NULL, and must not be replaced.
        both("nvl zero stays", "NVL(0, 7)", "0");
        both("nvl value", "NVL('a', 'b')", "'a'", "NVL('a'::varchar, 'b')");

        // Equal days of the month give a whole number: June less January is 5.
        both("months same day", "MONTHS_BETWEEN('2025-06-25', '2025-01-25')", "5");
        both("months same day, times ignored",
             "MONTHS_BETWEEN('2025-06-25 23:00:00', '2025-01-25 01:00:00')", "5");
        // When both dates are the last of their month the result is whole even though the days
        // differ, here 29 and 31.
        both("months last days", "MONTHS_BETWEEN('2024-02-29', '2024-01-31')", "1");
        both("months last days, short month", "MONTHS_BETWEEN('2023-02-28', '2022-11-30')", "3");
        // 2024 is a leap year, so 28 February is not the last day and the difference counts in
        // 31sts of a month: 1 + (28 - 31) / 31 = 0.9032.
        both("months not last day", "MONTHS_BETWEEN('2024-02-28', '2024-01-31')", "0.903225806451613");
        both("months fraction", "MONTHS_BETWEEN('1995-02-02', '1995-01-01')", "1.03225806451613");
        // The sign follows the order of the arguments: -2 months and (1 - 15) / 31 give -2.4516.
        both("months negative", "MONTHS_BETWEEN('2024-01-01', '2024-03-15')", "-2.45161290322581");
        // On the server as the record lookup has it: the server clock's timestamp and a day column.
        both("months time of day", "MONTHS_BETWEEN('2025-01-02 12:00:00', '2025-01-01')", "0.0483870967741935",
             "MONTHS_BETWEEN(TIMESTAMP '2025-01-02 12:00:00', pg_catalog.date '2025-01-01')");
        both("months null", "MONTHS_BETWEEN(NULL, '2025-01-01')", "NULL");
        both("months bad date", "MONTHS_BETWEEN('25/06/2025', '2025-01-01')",
             "error: ORA-01861: literal does not match format string",
             {}, R"(error: date/time field value out of range: "25/06/2025")");

        both("concat null is empty", "ORA_CONCAT(5, ' - ', NULL)", "'5 - '", "CONCAT(5, ' - ', NULL)");
        embeddedOnly("concat all null is null", "ORA_CONCAT(NULL, '')", "NULL", emptyText);
        both("concat texts", "ORA_CONCAT('a', 'b', 'c')", "'abc'", "CONCAT('a', 'b', 'c')");
        embeddedOnly("concat whole real", "ORA_CONCAT(2.0)", "'2'", numberText);
        both("concat decimal", "ORA_CONCAT(1.5)", "'1.5'", "CONCAT(1.5)");
        // The embedded function writes no zero before the decimal point, with or without a minus
        // sign.
        embeddedOnly("concat below one", "ORA_CONCAT(0.5, '|', -0.25)", "'.5|-.25'", numberText);
        // In binary the sum is slightly more than 0.3; the expected text asks for a rounding that
        // hides the difference.
        embeddedOnly("concat binary fraction", "ORA_CONCAT(0.1 + 0.2)", "'.3'", numberText);
        // Large numbers are written out in full, a 1 and twenty zeros, without an exponent.
        both("concat large", "ORA_CONCAT(1e20)", "'100000000000000000000'", "CONCAT(1e20)");
        embeddedOnly("concat small", "ORA_CONCAT(0.00001)", "'.00001'", numberText);

        // SQLite's built-in UPPER and LOWER change ASCII letters alone, so this row and the next
        // hold only with functions that know the accented ones.
        both("upper accented", "UPPER('ação é über')", "'AÇÃO É ÜBER'");
        both("lower accented", "LOWER('ÇÃO ÉÂ')", "'ção éâ'");
        both("upper null", "UPPER(NULL)", "NULL");
        both("upper in like", "UPPER('coração') LIKE UPPER('%ÇÃ%')", "1");
        // SQLite's LIKE ignores the case of ASCII letters unless told otherwise, so this row holds
        // only on a connection set to heed it, as the server does.
        both("like is case-sensitive", "'Nelore' LIKE 'nel%'", "0");

        // The routine returns nothing on the server, which answersNothing() reads as the NULL
        // expected here.
        both("nls set-up", "TULKO_SET_NLS_PARAMETERS()", "NULL", "tulko.set_nls_parameters()");
        both("user", "ORA_USER()", "'ESTACAO'", "session_user");
        // clang-format on
    }
    void oracleFunctions() {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QFETCH(QString, serverExpression);
        QFETCH(QString, serverExpected);
        QFETCH(QString, noServerCase);
        // The embedded run uses the first two columns. The server run skips a row that has a
        // reason in noServerCase and otherwise uses the server's pair.
        if (!onServer()) {
            QCOMPARE(evaluate(session(), expression), expected);
            return;
        }
        if (!noServerCase.isEmpty())
            QSKIP(qPrintable(noServerCase));
        QCOMPARE(evaluate(session(), serverExpression), serverExpected);
    }

    void roleNeedsItsPassword_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        const QString right = SuiteDbFixture::testCredentials().rolePassword;
        // clang-format off
        QTest::newRow("right") << "TULKO_USER" << right << "NULL";
        // The role's name is matched without regard to letter case.
        QTest::newRow("any letter case") << "tulko_user" << right << "NULL";
        // Lower case makes a wrong password only as long as the test credentials' role password
        // holds a capital letter. The row shows that, unlike the name, the password is matched by
        // case.
        QTest::newRow("wrong") << "TULKO_USER" << right.toLower()
                               << "error: ORA-01979: missing or invalid password for role 'TULKO_USER'";
        QTest::newRow("missing") << "TULKO_USER" << QString()
                                 << "error: ORA-01979: missing or invalid password for role 'TULKO_USER'";
        // Even with the right password another role is refused, and with a message of its own.
        QTest::newRow("other role")
            << "DBA" << right << "error: ORA-01924: role 'DBA' not granted or does not exist";
        // clang-format on
    }
    void roleNeedsItsPassword() {
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        // A plain login of its own for every row, because enabling the role would otherwise carry
        // over to the next one.
        QSqlDatabase db = fx().openLogin(fx().credentials().user, fx().credentials().password);
        QString result = QStringLiteral("NULL");
        try {
            SuiteDbFixture::enableRole(db, role, password);
        } catch (const platform::DatabaseError& e) {
            result = "error: " + e.message();
        }
        QCOMPARE(result, expected);
        QSqlQuery q(db);
        // The message alone would not show the effect: the login may read the suite's table
        // exactly when the role was enabled.
        const bool enabled = q.exec("SELECT COUNT(*) FROM TULKO_PEC.IDADE");
        QCOMPARE(enabled, expected == "NULL");
    }

    void companyBelongsToTheSession() {
        const QString get = onServer() ? "tulko.get_empresa()" : "TULKO_GET_EMPRESA()";
        const auto set = [](const char* company) {
            return QStringLiteral("%1(%2)").arg(onServer() ? "tulko.set_empresa" : "TULKO_SET_EMPRESA",
                                                QLatin1String(company));
        };
        // Three sessions are open at once: one that has set no company, one of company 2 and the
        // shared one of company 1. Each must answer with its own number, 0 standing for none set.
        QSqlDatabase fresh = fx().openLogin(fx().credentials().user, fx().credentials().password);
        QSqlDatabase second = fx().openSession(2);
        QCOMPARE(evaluate(fresh, get), QString("0"));
        QCOMPARE(evaluate(second, get), QString("2"));
        QCOMPARE(evaluate(session(), get), QString("1"));

        // A decimal text is taken as the whole number 3, and the setter itself answers nothing.
        QCOMPARE(evaluate(fresh, set("3.0")), QString("NULL"));
        QCOMPARE(evaluate(fresh, get), QString("3"));
        QCOMPARE(evaluate(second, get), QString("2"));
        QCOMPARE(evaluate(fresh, set("'x'")),
                 onServer() ? QString(R"(error: invalid input syntax for type numeric: "x")")
                            : QString("error: ORA-06502: PL/SQL: numeric or value error"));
        // The refused value leaves the company set before it in place.
        QCOMPARE(evaluate(fresh, get), QString("3"));
    }

    void sysdateReadsTheServerClock() {
        // Reads the clock through the shared session and brings both engines' forms to a QDateTime
        // that can be compared with the local time.
        const auto serverTime = [&] {
            QSqlQuery q(session());
            q.exec(onServer() ? "SELECT tulko.sysdate()" : "SELECT SYSDATE()");
            q.next();
            const QVariant time = q.value(0); // the server engine's driver reads a date-time, SQLite a text
            return time.metaType().id() == QMetaType::QDateTime
                       ? time.toDateTime()
                       : QDateTime::fromString(time.toString(), "yyyy-MM-dd HH:mm:ss");
        };
        const auto setClock = [&](qint64 seconds) {
            if (onServer())
                suitedb::server::setServerClockOffset(fx().raw(), seconds);
            else
                suitedb::setServerClockOffset(fx().path(), seconds);
        };
        // Two seconds of slack cover the time between the two readings and the seconds' fractions
        // that the embedded text drops.
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(serverTime())) <= 2);
        // Another process sets the clock apart while the session is open: the next reading follows it.
        setClock(3 * 3600 + 60);
        // The expected distance is 3 * 3600 + 60 = 10860 seconds.
        const qint64 apart = QDateTime::currentDateTime().secsTo(serverTime());
        // Reset before the check, since a failing QVERIFY2 leaves the function at once and the
        // shared database would keep the shifted clock for the tests after it.
        setClock(0);
        QVERIFY2(qAbs(apart - (3 * 3600 + 60)) <= 2, qPrintable(QString::number(apart)));
    }

    void nextDestinationComesFromTheTable_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("moves on") << "7, 'CRO', 'CRO#UE', 0, 'AB', 2" << "3";
        // The key 2.0 has to match the stored 2 by value.
        QTest::newRow("decimal key") << "7, 'CRO', 'CRO#UE', 0, 'AB', 2.0" << "3";
        QTest::newRow("other motive") << "7, 'CRO', 'I#D.I.A.', 0, 'AB', 2" << "NULL";
        // Destination 3 has no onward row in the table, so the chain ends there with NULL.
        QTest::newRow("last of the chain") << "7, 'CRO', 'CRO#CHN', 0, 'AB', 3" << "NULL";
        QTest::newRow("no motive") << "7, 'CRO', NULL, 0, 'AB', 2" << "NULL";
        QTest::newRow("no destination") << "7, 'CRO', 'CRO#UE', 0, 'AB', NULL" << "NULL";
        // clang-format on
    }
    void nextDestinationComesFromTheTable() {
        QFETCH(QString, arguments);
        QFETCH(QString, expected);
        // The rows of this test share one database, so the table is filled just once; the count
        // keeps a second run from inserting the same rows again.
        if (fx().scalar("SELECT COUNT(*) FROM PROXIMA_PROCEDENCIA").toInt() == 0) {
            // The motives and destinations go in before the row that names them. That row leads
            // from destination 2, for the motive CRO#UE, to destination 3.
            fx().exec("INSERT INTO MOTIVO_DESCLASSIFICACAO (SIGLA) VALUES ('CRO#UE'), ('CRO#CHN');"
                      "INSERT INTO DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA) VALUES (2, 'EXP'), (3, 'CHN');"
                      "INSERT INTO PROXIMA_PROCEDENCIA VALUES (2, 'CRO#UE', 3);");
        }
        const QString routine =
            onServer() ? "tulko_pec.retorna_proxima_procedencia" : "RETORNA_PROXIMA_PROCEDENCIA";
        QCOMPARE(evaluate(session(), routine + "(" + arguments + ")"), expected);
    }
};

QTEST_GUILESS_MAIN(TestSuiteDbRoutines)
#include "test_routines.moc"
