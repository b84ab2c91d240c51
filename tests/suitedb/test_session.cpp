/*
 * Tests how a suite database session is opened, what it refuses, and what it keeps apart from
 * other sessions. Each test function runs once per engine and branches on onServer() where the two
 * differ; a case that only makes sense for the embedded file is skipped on the server. A test
 * takes a SuiteDbFixture, opens sessions on it and sends SQL through run() and count(), so that a
 * refused statement comes back as a value to compare instead of ending the test. Set-up that a
 * session may not do itself goes through the fixture's exec().
 */
#include "platform/error.h"
#include "suitedb/session.h"
#include "support/engine.h"
#include "support/suitedbfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Runs one statement and answers the driver's error text (empty on success).
QString run(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    return q.exec(sql) ? QString() : q.lastError().text();
}

// Answers -1 both for a statement that fails and for one without a row, so a refused read can
// never pass for an empty table, which gives 0.
int count(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// The session's key table: on the server engine, the session's temporary table.
QString keyTable() {
    return currentEngine() == Engine::Server ? "pg_temp.CLAUSULA_IN" : "TULKO.CLAUSULA_IN";
}

// A session opened without the fixture's set-up (role not enabled), on a fresh connection name.
QSqlDatabase plainConnection() {
    // The counter keeps each name new ("plain-1", "plain-2"), because addDatabase() with a name
    // already in use replaces the earlier connection.
    static int n = 0;
    return QSqlDatabase::addDatabase("QSQLITE", QStringLiteral("plain-%1").arg(++n));
}

} // namespace

// Makes what the path of a case holds, or points the path at the suite database.
using Target = std::function<void(SuiteDbFixture& fx, QString& path)>;
// Lets a std::function travel through a QVariant, which addColumn<Target>() and QFETCH need.
Q_DECLARE_METATYPE(Target)

class TestSuiteDbSession : public QObject {
    Q_OBJECT

    static bool onServer() { return currentEngine() == Engine::Server; }

private slots:
    // The engine rows are global data, so they multiply with the rows of every function: "wrong
    // password" runs as "embedded:wrong password" and as "server:wrong password".
    void initTestCase_data() { addEngineRows(); }

    // Each row pairs a target, which prepares the path, with a login and a fragment of the
    // expected error. The fragments are matched with contains(), so they need not be the full
    // text.
    void refusesWhatIsNotASuiteDatabase_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("serverMessage"); // the login refused by the server; empty: a file's case
        const QString user = SuiteDbFixture::testCredentials().user;
        const QString password = SuiteDbFixture::testCredentials().password;
        // Leaves the path as it is, so nothing exists there when the session is opened.
        const Target missing = [](SuiteDbFixture&, QString&) {};
        const Target text = [](SuiteDbFixture&, QString& path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PORT=COM1\nthis is no database at all, just some text that is long enough\n");
        };
        // SQLite creates the attached file when the table is written, so this is a well-formed
        // database that only lacks the suite's tables. The DETACH lets go of the file before the
        // session under test opens it.
        const Target otherDatabase = [](SuiteDbFixture& fx, QString& path) {
            fx.exec("ATTACH DATABASE '" + path +
                    "' AS OTHER; CREATE TABLE OTHER.T (X); DETACH DATABASE OTHER;");
        };
        const Target folder = [](SuiteDbFixture&, QString& path) { QVERIFY(QDir().mkdir(path)); };
        // Points the path at the fixture's own database: the file is good, so only the login can
        // be the reason for the refusal.
        const Target suite = [](SuiteDbFixture& fx, QString& path) { path = fx.path(); };
        // clang-format off
        QTest::newRow("missing file") << missing << user << password << "does not exist" << "";
        QTest::newRow("not a database") << text << user << password << "is not a database" << "";
        QTest::newRow("no suite tables") << otherDatabase << user << password << "it lacks table PARAMETROS" << "";
        QTest::newRow("a folder") << folder << user << password << "is not a database" << "";
        // On the embedded engine a wrong password and an unknown user give the same text, so the
        // answer does not tell which of the two was wrong. The server's text names the user in
        // both cases.
        QTest::newRow("wrong password")
            << suite << user << "senha-errada" << "ORA-01017: invalid username/password; logon denied"
            << R"(password authentication failed for user "ESTACAO")";
        QTest::newRow("unknown user")
            << suite << "NINGUEM" << password << "ORA-01017: invalid username/password; logon denied"
            << R"(password authentication failed for user "NINGUEM")";
        // The server row differs from the other logins because the client library itself stops
        // when the server asks for a password and none was given.
        QTest::newRow("empty password") << suite << user << "" << "ORA-01017" << "no password supplied";
        // clang-format on
    }
    void refusesWhatIsNotASuiteDatabase() {
        QFETCH(Target, target);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, serverMessage);
        if (onServer()) {
            // A database on the server is the server's to check: the unknown one is test_globallibrary's.
            if (serverMessage.isEmpty())
                QSKIP("A check of the embedded database's file");
            SuiteDbFixture fx;
            // QFAIL returns from the test at once, so reaching the end of the try block without an
            // exception counts as a failure.
            try {
                fx.openLogin(user, password);
                QFAIL("the session opened");
            } catch (const platform::DatabaseError& e) {
                QVERIFY2(e.message().contains(serverMessage), qPrintable(e.message()));
            }
            return;
        }
        SuiteDbFixture fx;
        QString path = fx.folder() + "/target";
        target(fx, path);
        // Taken after target() has prepared the path and before the session is opened, so that the
        // checks at the end compare with the state the session found.
        const bool existed = QFile::exists(path);
        // Only a regular file has contents to remember. The missing file and the folder give an
        // empty array, which switches off the comparison at the end.
        const QByteArray before = QFileInfo(path).isFile() ? [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }() : QByteArray();

        // The test holds the connection itself, so it can still look at its state after
        // openSession() has thrown.
        QSqlDatabase db = plainConnection();
        try {
            suitedb::openSession(db, path, user, password);
            QFAIL("the session opened");
        } catch (const platform::DatabaseError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // A refusal has to leave the connection closed, also when the file was good and only the
        // login failed.
        QVERIFY(!db.isOpen());
        if (!existed)
            QVERIFY(!QFile::exists(path)); // the session never creates the file
        if (!before.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
    }

    // A connection that is already open is refused with an exception, and the refusal must not
    // close the session its owner is using.
    void refusesAnOpenConnection() {
        if (onServer())
            QSKIP("suitedb::openSession opens the embedded database; the server's sessions are its driver's");
        SuiteDbFixture fx;
        QSqlDatabase db = fx.openSession();
        QVERIFY_THROWS_EXCEPTION(
            platform::DatabaseError,
            suitedb::openSession(db, fx.path(), fx.credentials().user, fx.credentials().password));
        QVERIFY(db.isOpen());
    }

    // The suite's tables wait for the role; the password hashes never show; the schemas stay as set up.
    void enforcesTheAccessRules() {
        SuiteDbFixture fx;
        // Embedded login names ignore letter case; the server's are its roles, upper case (the module
        // folds the host's).
        QSqlDatabase db =
            fx.openLogin(onServer() ? fx.credentials().user : "estacao", fx.credentials().password);
        // Before the role is enabled the table is out of reach both with its schema name and
        // without it, so leaving out the schema is no way round the rule.
        QVERIFY(!run(db, "SELECT COUNT(*) FROM TULKO_PEC.REGISTRO_ABATE").isEmpty());
        QVERIFY(!run(db, "SELECT COUNT(*) FROM REGISTRO_ABATE").isEmpty());
        if (onServer()) // the server's session makes its key table at its language set-up
            QCOMPARE(run(db, "SELECT tulko.set_nls_parameters()"), QString());
        // The key table works before the role is enabled, unlike the suite's tables.
        QCOMPARE(run(db, QStringLiteral("INSERT INTO %1 (CHAVE, NUMERO) VALUES (10, 1)").arg(keyTable())),
                 QString());

        SuiteDbFixture::enableRole(db, "TULKO_USER", fx.credentials().rolePassword);
        // A result of 0, not -1, shows that the read was allowed and the table is empty. The
        // server's UPDATE therefore touches no row, but PostgreSQL checks the privilege all the
        // same, so its success still proves the right to write.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM TULKO_PEC.REGISTRO_ABATE"), 0);
        // The embedded role writes any of the suite's tables; the server's what the station writes.
        QCOMPARE(run(db, onServer() ? "UPDATE TULKO_PEC.REGISTRO_ABATE SET SEXO = 'M'"
                                    : "INSERT INTO TULKO_PEC.RACA VALUES (1, 'NEL', 'Nelore')"),
                 QString());

        // All of these run with the role enabled, so they mark the limits of the role itself. The
        // INSERT into RACA that the embedded role has just been allowed is on the server's list of
        // refusals.
        const QStringList refused =
            onServer() ? QStringList{"SELECT rolpassword FROM pg_authid",
                                     "SELECT HASH FROM TULKO_PEC.PAPEL_BANCO",
                                     "UPDATE TULKO_PEC.PAPEL_BANCO SET NOME = 'X'",
                                     "UPDATE TULKO_PEC.RELOGIO_SERVIDOR SET DESLOCAMENTO_SEGUNDOS = 60",
                                     "INSERT INTO TULKO_PEC.RACA VALUES (1, 'NEL', 'Nelore')",
                                     "DROP TABLE TULKO_PEC.PAPEL_BANCO",
                                     "CREATE TABLE TULKO_PEC.OUTRA (X INTEGER)",
                                     "CREATE TABLE TULKO.OUTRA (X INTEGER)"}
                       : QStringList{"SELECT HASH FROM TULKO_PEC.USUARIO_BANCO",
                                     "SELECT COUNT(*) FROM TULKO_PEC.PAPEL_BANCO",
                                     "SELECT COUNT(*) FROM PAPEL_BANCO",
                                     "DELETE FROM TULKO_PEC.USUARIO_BANCO",
                                     "UPDATE TULKO_PEC.PAPEL_BANCO SET NOME = 'X'",
                                     "DROP TABLE TULKO_PEC.USUARIO_BANCO",
                                     "ATTACH DATABASE ':memory:' AS OTHER",
                                     "DETACH DATABASE TULKO"};
        // Only the presence of an error counts, as its wording differs between statements; the SQL
        // is printed to show which one got through.
        for (const QString& sql : refused)
            QVERIFY2(!run(db, sql).isEmpty(), qPrintable(sql));
        // Read through the fixture, since the session may not read these tables freely. One row
        // left shows that the refused statements, the DELETE and the DROP among them, changed
        // nothing.
        QCOMPARE(
            fx.scalar(onServer() ? "SELECT COUNT(*) FROM PAPEL_BANCO" : "SELECT COUNT(*) FROM USUARIO_BANCO")
                .toInt(),
            1);
    }

    // Both sessions use the key 10 on purpose. If they shared one table, the DELETE in b would
    // also take the two rows of a, and the count in a would be 0 instead of 2.
    void keepsTheKeyTablePerSession() {
        SuiteDbFixture fx;
        QSqlDatabase a = fx.openSession();
        QSqlDatabase b = fx.openSession();
        const QString table = keyTable();
        QCOMPARE(
            run(a, QStringLiteral("INSERT INTO %1 (CHAVE, NUMERO) VALUES (10, 3), (10, 4.0)").arg(table)),
            QString());
        QCOMPARE(run(b, QStringLiteral("INSERT INTO %1 (CHAVE, CARACTER) VALUES (10, 'x')").arg(table)),
                 QString());
        QCOMPARE(run(b, QStringLiteral("DELETE FROM %1 WHERE CHAVE = 10").arg(table)), QString());
        QCOMPARE(count(a, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CHAVE = 10").arg(table)), 2);
        QCOMPARE(count(b, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0);
        // A number given as 4.0 is kept as the whole number it is, so it matches integer keys (the server's
        // column is a NUMERIC, which compares by value).
        QCOMPARE(count(a, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NUMERO = 4%2")
                              .arg(table, onServer() ? "" : " AND typeof(NUMERO) = 'integer'")),
                 1);
        QVERIFY(
            !run(a, QStringLiteral("INSERT INTO %1 (NUMERO) VALUES (1)").arg(table)).isEmpty()); // a key is
                                                                                                 // required
    }

    // A session enforces the references of what it writes; the fixture's own rows may leave them dangling.
    void enforcesForeignKeys() {
        // The two engines need different routes to a dangling reference, because the server's role
        // may not insert these rows.
        SuiteDbFixture fx;
        QSqlDatabase db = fx.openSession();
        if (onServer()) { // the server's role writes only what the station writes
            // The fixture may store a record whose lot 99 does not exist, which gives the session
            // a row to update.
            fx.exec("INSERT INTO ORDEM_COMPRA_GADO VALUES (1, 1);"
                    "INSERT INTO LOTE_ABATE VALUES (1, 1, 1, 1, NULL);"
                    "INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, DATA_ABATE) "
                    "VALUES (1, 99, '2025-06-25')");
            // No age 99 exists, so the new reference must fail; the next UPDATE points the record
            // at lot 1, which does exist, and must pass.
            const QString error = run(db, "UPDATE TULKO_PEC.REGISTRO_ABATE SET ID_IDADE = 99");
            QVERIFY2(error.contains("foreign key constraint"), qPrintable(error));
            QCOMPARE(run(db, "UPDATE TULKO_PEC.REGISTRO_ABATE SET ID_LOTE_ABATE = 1"), QString());
            return;
        }
        const QString error =
            run(db, "INSERT INTO TULKO_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, "
                    "DATA_ABATE) VALUES (1, 99, '2025-06-25')");
        QVERIFY2(error.contains("FOREIGN KEY"), qPrintable(error));
        QVERIFY(!run(db, "INSERT INTO TULKO_PEC.ORDEM_COMPRA_GADO VALUES (1, 1); "
                         "INSERT INTO TULKO_PEC.LOTE_ABATE VALUES (1, 1, 1, 1, NULL);")
                     .contains("FOREIGN KEY"));
    }

    // Two stations write to one file: the second waits for the first (busy timeout) instead of failing, and a
    // reader is never held up by a writer (WAL).
    void letsTwoStationsWrite() {
        if (onServer())
            QSKIP("WAL and the busy timeout are the embedded file's: the server has no file lock to wait "
                  "for, and "
                  "its readers never wait for its writers");
        SuiteDbFixture fx;
        QSqlDatabase first = fx.openSession();
        // BEGIN IMMEDIATE takes the write lock at once, not at the first write, so the file is
        // surely locked from here until the COMMIT.
        QCOMPARE(run(first, "BEGIN IMMEDIATE"), QString());
        QCOMPARE(run(first, "INSERT INTO TULKO_PEC.RACA VALUES (1, 'NEL', 'Nelore')"), QString());

        QSqlDatabase reader = fx.openSession();
        QElapsedTimer readTime;
        readTime.start();
        // The first station's row is not committed yet, so the reader sees 0 rows, and it must see
        // them without waiting for the lock.
        QCOMPARE(count(reader, "SELECT COUNT(*) FROM TULKO_PEC.RACA"), 0);
        QVERIFY(readTime.elapsed() < 1000);

        std::atomic<bool> aboutToWrite = false;
        std::atomic<bool> done = false;
        // Starts as a non-empty text, so a thread that never reaches its write cannot look like a
        // success. This and the waiting time are plain variables: the main thread reads them only
        // after join().
        QString secondError = "not run";
        qint64 waited = 0;
        const QString path = fx.path();
        const suitedb::Credentials credentials = fx.credentials();
        std::thread second([&] {
            const QString name = "second-station";
            {
                // Qt allows a connection to be used only in the thread that created it, so the
                // second station makes its own. The inner block destroys the handle before
                // removeDatabase(), which would otherwise warn that the connection is still in
                // use.
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
                try {
                    suitedb::openSession(db, path, credentials.user, credentials.password);
                    QSqlQuery role(db);
                    role.prepare("SELECT TULKO_SET_ROLE('TULKO_USER', ?)");
                    role.addBindValue(credentials.rolePassword);
                    role.exec();
                    // Set after the login and the role, so that their time does not count as
                    // waiting for the lock.
                    aboutToWrite = true;
                    QElapsedTimer timer;
                    timer.start();
                    secondError = run(db, "BEGIN IMMEDIATE");
                    waited = timer.elapsed();
                    if (secondError.isEmpty())
                        secondError = run(db, "INSERT INTO TULKO_PEC.RACA VALUES (2, 'ANG', 'Angus')");
                    if (secondError.isEmpty())
                        secondError = run(db, "COMMIT");
                } catch (const platform::Error& e) {
                    secondError = e.message();
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            // Also reached after an exception, so the main thread's loop ends even when
            // aboutToWrite was never set.
            done = true;
        });
        while (!aboutToWrite && !done)
            QThread::msleep(10);
        QThread::msleep(300); // the second station now waits for the first one's write to end
        QCOMPARE(run(first, "COMMIT"), QString());
        second.join();
        QCOMPARE(secondError, QString());
        // The lock is held for at least 300 ms after the flag is seen. The limit of 200 leaves 100
        // ms for a late start of the timer: one started 50 ms into the pause still measures about
        // 250.
        QVERIFY2(waited >= 200, qPrintable(QString::number(waited)));
        // The reader's earlier query has ended, so this one starts from a new snapshot and sees
        // the rows of both stations.
        QCOMPARE(count(reader, "SELECT COUNT(*) FROM TULKO_PEC.RACA"), 2);
    }
};

QTEST_GUILESS_MAIN(TestSuiteDbSession)
#include "test_session.moc"
