/*
 * Checks how session::parseServerName splits a text into host, port and database, and that it
 * throws platform::Error for a text that does not fit. Qt Test runs a slot once for each row of
 * the slot with the same name plus _data, so a new case needs only a new row. The column names
 * must match those in QFETCH and QTEST, which are looked up at run time.
 */
#include "platform/error.h"
#include "session/servername.h"

#include <QTest>

// The server name the host gives a station on the server engine.
class TestServerName : public QObject {
    Q_OBJECT

private slots:
    void readsTheForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::newRow("host, port, database") << "db01.frigorifico:6543/suite"
                                              << "db01.frigorifico" << 6543 << "suite";
        // Without a port in the text the parser fills in 5432, PostgreSQL's usual one.
        QTest::newRow("default port") << "db01/suite"
                                      << "db01" << 5432 << "suite";
        QTest::newRow("easy-connect slashes") << "//10.0.0.7:5433/plant_2"
                                              << "10.0.0.7" << 5433 << "plant_2";
        // The brackets keep the colons of the address apart from the one before the port; the host
        // comes back without them.
        QTest::newRow("IPv6") << "[::1]:5433/suite"
                              << "::1" << 5433 << "suite";
        QTest::newRow("blanks around") << "  127.0.0.1:5433/suite \t"
                                       << "127.0.0.1" << 5433 << "suite";
    }
    void readsTheForms() {
        QFETCH(QString, text);
        const session::ServerAddress address = session::parseServerName(text);
        QTEST(address.host, "host");
        QTEST(address.port, "port");
        QTEST(address.database, "database");
    }

    // Anything else is refused with the form to use, never passed on as connection options.
    void refusesOtherTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no database") << "db01:5432";
        QTest::newRow("a file path") << "/var/lib/suite/suite.db";
        // 65535 is the highest TCP port, so 70000 must not be cut down to 16 bits.
        QTest::newRow("port out of range") << "db01:70000/suite";
        QTest::newRow("port zero") << "db01:0/suite";
        QTest::newRow("connection options") << "db01/suite sslmode=disable";
        QTest::newRow("options in the host") << "host=evil dbname=x/suite";
        QTest::newRow("database with a quote") << "db01/su'ite";
    }
    void refusesOtherTexts() {
        QFETCH(QString, text);
        try {
            session::parseServerName(text);
            // Reached only when the parser threw nothing.
            QFAIL("accepted");
        } catch (const platform::Error& e) {
            // The message has to show the accepted form literally, so a rewording of the error
            // must keep this text.
            QVERIFY2(e.message().contains(QStringLiteral("servidor:porta/banco")), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestServerName)
#include "test_servername.moc"
