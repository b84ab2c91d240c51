#include "platform/fieldvalue.h"
#include "platform/query.h"
#include "platform/typemapping.h"

#include <QFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTest>

#include <cmath>

using namespace platform;

// What each driver reports of a column and hands over as its value, and what the query then reads and shows;
// and how a date parameter reaches the server. The embedded engine and the PostgreSQL server run here; the
// Oracle driver cannot, so its rows give the field and the value as its source makes them (qFromOraInf:
// a text column's length is its size in characters and its precision Oracle's scale, 0; a number's length
// its precision, 38 when it has none, and its precision the scale, -127 for a bare NUMBER; DATE is a
// date-time at the session's offset; numbers arrive as doubles under Qt's default precision policy, as
// Oracle's own text under the full one).
class TestDriverTypes : public QObject {
    Q_OBJECT

    QStringList connections;

    // A fresh database of the engine for one row: SQLite in memory, or the database `postgres` of the test
    // server whose folder (socket/, port) CRONOLOGIA_TEST_SERVER names. Fails the row when there is none.
    QSqlDatabase openDatabase(const QString& engine) {
        const QString name = QStringLiteral("drivertypes%1").arg(connections.size());
        connections << name;
        QSqlDatabase db = QSqlDatabase::addDatabase(engine, name);
        if (engine == QLatin1String("QSQLITE")) {
            db.setDatabaseName(QStringLiteral(":memory:"));
        } else {
            const QString folder = qEnvironmentVariable("CRONOLOGIA_TEST_SERVER");
            QFile port(folder + QStringLiteral("/port"));
            if (folder.isEmpty() || !port.open(QIODevice::ReadOnly)) {
                QTest::qFail("No test server: CRONOLOGIA_TEST_SERVER must name the folder of a running "
                             "server (scripts/pgserver.sh start DIR); ctest sets it",
                             __FILE__, __LINE__);
                return db;
            }
            db.setHostName(folder + QStringLiteral("/socket"));
            db.setPort(port.readAll().trimmed().toInt());
            db.setUserName(QStringLiteral("postgres"));
            db.setDatabaseName(QStringLiteral("postgres"));
        }
        if (!db.open())
            QTest::qFail(qPrintable(db.lastError().text()), __FILE__, __LINE__);
        return db;
    }

    // Set-up statements, run as they are (the server cannot prepare these); the driver's error, if any.
    static QString exec(const QSqlDatabase& db, const QString& sql) {
        QSqlQuery q(db);
        return q.exec(sql) ? QString() : q.lastError().text();
    }

    static void addReadingColumns() {
        QTest::addColumn<QString>("arrives"); // the type of the value the query holds
        QTest::addColumn<QString>("text"); // asString, and the value's own text that the search dialogs show
        QTest::addColumn<QVariant>("number"); // asFloat, and asInteger when whole; none for texts and dates
        QTest::addColumn<QDateTime>("dateTime");
    }

    static void checkReading(const QVariant& value) {
        QFETCH(QString, arrives);
        QFETCH(QString, text);
        QFETCH(QVariant, number);
        QFETCH(QDateTime, dateTime);
        QCOMPARE(QString::fromLatin1(value.metaType().name()), arrives);
        QCOMPARE(asString(value), text);
        QCOMPARE(value.toString(), text);
        if (number.isValid()) {
            QCOMPARE(asFloat(value), number.toDouble());
            if (number.toDouble() == std::trunc(number.toDouble()))
                QCOMPARE(asInteger(value), static_cast<qint32>(number.toDouble()));
        }
        if (dateTime.isValid())
            QCOMPARE(asDateTime(value), dateTime);
    }

private slots:
    void cleanup() {
        for (const QString& name : std::as_const(connections))
            QSqlDatabase::removeDatabase(name);
        connections.clear();
    }

    void readsWhatTheEngineStores_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("stored");
        addReadingColumns();
        const QVariant none;
        const QDateTime noDate;
        const QDateTime day(QDate(2025, 6, 25), QTime(0, 0));
        // clang-format off
        QTest::newRow("sqlite NUMBER(1)")     << "QSQLITE" << "NUMBER(1)"     << "1"            << "qlonglong" << "1"      << QVariant(1.0)      << noDate;
        QTest::newRow("sqlite VARCHAR2(8)")   << "QSQLITE" << "VARCHAR2(8)"   << "'0012'"       << "QString"   << "0012"   << none               << noDate;
        QTest::newRow("sqlite NUMBER(12,2)")  << "QSQLITE" << "NUMBER(12,2)"  << "1234.5"       << "double"    << "1234.5" << QVariant(1234.5)   << noDate;
        QTest::newRow("sqlite DATE")          << "QSQLITE" << "DATE"          << "'2025-06-25'" << "QString"   << "2025-06-25" << none           << day;
        QTest::newRow("server numeric(1)")    << "QPSQL"   << "numeric(1)"    << "1"            << "short"     << "1"      << QVariant(1.0)      << noDate;
        QTest::newRow("server numeric(4)")    << "QPSQL"   << "numeric(4)"    << "1234"         << "short"     << "1234"   << QVariant(1234.0)   << noDate;
        QTest::newRow("server numeric(8)")    << "QPSQL"   << "numeric(8)"    << "12345678"     << "int"       << "12345678" << QVariant(12345678.0) << noDate;
        QTest::newRow("server numeric(10)")   << "QPSQL"   << "numeric(10)"   << "1234567890"   << "double"    << "1234567890" << QVariant(1234567890.0) << noDate;
        QTest::newRow("server numeric(12,2)") << "QPSQL"   << "numeric(12,2)" << "1234.5"       << "double"    << "1234.5" << QVariant(1234.5)   << noDate;
        QTest::newRow("server numeric")       << "QPSQL"   << "numeric"       << "7"            << "double"    << "7"      << QVariant(7.0)      << noDate;
        QTest::newRow("server varchar(1)")    << "QPSQL"   << "varchar(1)"    << "'M'"          << "QString"   << "M"      << none               << noDate;
        QTest::newRow("server varchar(8)")    << "QPSQL"   << "varchar(8)"    << "'0012'"       << "QString"   << "0012"   << none               << noDate;
        QTest::newRow("server char(3)")       << "QPSQL"   << "char(3)"       << "'AB'"         << "QString"   << "AB "    << none               << noDate;
        QTest::newRow("server date")          << "QPSQL"   << "date"          << "'2025-06-25'" << "QDateTime" << "2025-06-25T00:00:00.000" << none << day;
        QTest::newRow("server timestamp(0)")  << "QPSQL"   << "timestamp(0)"  << "'2025-06-25 10:11:12'" << "QDateTime" << "2025-06-25T10:11:12.000" << none
                                              << QDateTime(QDate(2025, 6, 25), QTime(10, 11, 12));
        // clang-format on
    }
    void readsWhatTheEngineStores() {
        QFETCH(QString, engine);
        QFETCH(QString, declared);
        QFETCH(QString, stored);
        const QSqlDatabase db = openDatabase(engine);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(exec(db, QStringLiteral("CREATE TEMP TABLE KIND (V %1)").arg(declared)), QString());
        QCOMPARE(exec(db, QStringLiteral("INSERT INTO KIND (V) VALUES (%1)").arg(stored)), QString());
        Query q(db);
        q.setSql(QStringLiteral("SELECT V FROM KIND"));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        checkReading(q.value(QStringLiteral("v")));
    }

    void readsWhatTheOracleDriverHandsOver_data() {
        QTest::addColumn<int>("type"); // of the field
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QVariant>("given");
        addReadingColumns();
        const QVariant none;
        const QDateTime noDate;
        const QDateTime midnight(QDate(2025, 6, 25), QTime(0, 0), Qt::OffsetFromUTC, -3 * 3600);
        const int text = QMetaType::QString;
        const int number = QMetaType::Double;
        // clang-format off
        QTest::newRow("VARCHAR2(1)")   << text   << 1  << 0    << QVariant("M")       << "QString" << "M"    << none << noDate;
        QTest::newRow("VARCHAR2(8)")   << text   << 8  << 0    << QVariant("0012")    << "QString" << "0012" << none << noDate;
        QTest::newRow("CHAR(3)")       << text   << 3  << 0    << QVariant("AB ")     << "QString" << "AB "  << none << noDate;
        QTest::newRow("NUMBER(1)")     << number << 1  << 0    << QVariant(1.0)       << "short"   << "1"    << QVariant(1.0)  << noDate;
        QTest::newRow("NUMBER(1) null") << number << 1 << 0    << QVariant(QMetaType(QMetaType::Double)) << "" << "" << QVariant(0.0) << noDate;
        QTest::newRow("NUMBER(4)")     << number << 4  << 0    << QVariant(1234.0)    << "short"   << "1234" << QVariant(1234.0) << noDate;
        QTest::newRow("NUMBER(8)")     << number << 8  << 0    << QVariant(12345678.0) << "int"    << "12345678" << QVariant(12345678.0) << noDate;
        QTest::newRow("NUMBER(10)")    << number << 10 << 0    << QVariant(1234567890.0) << "double" << "1234567890" << QVariant(1234567890.0) << noDate;
        QTest::newRow("NUMBER(12,2)")  << number << 12 << 2    << QVariant(1234.5)    << "double"  << "1234.5" << QVariant(1234.5) << noDate;
        QTest::newRow("NUMBER")        << number << 38 << -127 << QVariant(7.0)       << "double"  << "7"    << QVariant(7.0)  << noDate;
        QTest::newRow("DATE")          << int(QMetaType::QDateTime) << 38 << 0 << QVariant(midnight) << "QDateTime"
                                       << "2025-06-25T00:00:00.000-03:00" << none << midnight;
        QTest::newRow("NUMBER(1), full precision")    << text << 1  << 0 << QVariant("1")  << "QString" << "1"  << QVariant(1.0) << noDate;
        QTest::newRow("NUMBER(12,2), full precision") << text << 12 << 2 << QVariant(".5") << "QString" << ".5" << QVariant(0.5) << noDate;
        // clang-format on
    }
    void readsWhatTheOracleDriverHandsOver() {
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(int, precision);
        QFETCH(QVariant, given);
        QSqlField field(QStringLiteral("V"), QMetaType(type));
        field.setLength(length);
        field.setPrecision(precision);
        checkReading(mappedValue(field, given));
    }

    // The slaughter-day lookup compares a date column with the parameter: bound as a date, the server
    // compares in the column's own type and can use its index. A date-time given binds its day.
    void dateParameterFindsTheDayByItsIndex_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QVariant>("given");
        const QVariant date(QDate(2025, 6, 25));
        const QVariant lateThatDay(QDateTime(QDate(2025, 6, 25), QTime(23, 30)));
        QTest::newRow("sqlite DATE") << "QSQLITE"
                                     << "DATE" << date;
        QTest::newRow("sqlite DATE, a date-time given") << "QSQLITE"
                                                        << "DATE" << lateThatDay;
        QTest::newRow("server date") << "QPSQL"
                                     << "date" << date;
        QTest::newRow("server timestamp(0)") << "QPSQL"
                                             << "timestamp(0)" << date;
        QTest::newRow("server date, a date-time given") << "QPSQL"
                                                        << "date" << lateThatDay;
    }
    void dateParameterFindsTheDayByItsIndex() {
        QFETCH(QString, engine);
        QFETCH(QString, declared);
        QFETCH(QVariant, given);
        QSqlDatabase db = openDatabase(engine);
        if (QTest::currentTestFailed())
            return;
        const bool server = engine == QLatin1String("QPSQL");
        QCOMPARE(exec(db, QStringLiteral("CREATE TEMP TABLE ABATE (ID INTEGER, DIA %1)").arg(declared)),
                 QString());
        QCOMPARE(
            exec(db, QStringLiteral(
                         "INSERT INTO ABATE VALUES (1, '2025-06-24'), (2, '2025-06-25'), (3, '2025-06-26')")),
            QString());
        QCOMPARE(exec(db, QStringLiteral("CREATE INDEX ABATE_DIA ON ABATE (DIA)")), QString());
        QVERIFY(db.transaction()); // the server counts this transaction's scans apart
        // The index on three rows is there to be used; the server's zone is not the station's, so that a
        // date sent as a date-time would land on another day.
        if (server) {
            QCOMPARE(exec(db, QStringLiteral("SET LOCAL enable_seqscan = off")), QString());
            QCOMPARE(exec(db, QStringLiteral("SET LOCAL TIME ZONE 'Asia/Tokyo'")), QString());
        }
        Query lookup(db);
        lookup.setSql(QStringLiteral("SELECT ID FROM ABATE WHERE DIA = :DIA"));
        lookup.setParam(QStringLiteral("DIA"), ParamType::Date, given);
        lookup.open();
        QCOMPARE(lookup.recordCount(), 1);
        QCOMPARE(lookup.asInteger(QStringLiteral("ID")), 2);
        if (server) {
            Query scans(db);
            scans.setSql(QStringLiteral("SELECT pg_stat_get_xact_numscans('abate_dia'::regclass) AS N"));
            scans.open();
            QCOMPARE(scans.asInteger(QStringLiteral("N")), 1);
        }
        QVERIFY(db.rollback());
    }
};

QTEST_GUILESS_MAIN(TestDriverTypes)
#include "test_drivertypes.moc"
