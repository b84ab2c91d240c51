// What only the server has: logins that are the server's roles, gated by the role's password, shared by
// the databases of one server, and a key table private to each session. Needs the test server
// (CRONOLOGIA_TEST_SERVER); fails without it.

#include "platform/error.h"
#include "suitedb/demo.h"
#include "suitedb/server.h"
#include "support/suitedbfixture.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// A connection of its own name, closed and removed with the object.
class Connection {
public:
    Connection(const QString& host, int port, const QString& database, const QString& user,
               const QString& password = QString())
        : name_(QStringLiteral("server-test-%1").arg(++count_)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        db.open();
    }
    ~Connection() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    bool isOpen() const { return db().isOpen(); }

    // Runs the statement: nothing, or the server's message when it fails.
    QString run(const QString& sql) const {
        QSqlQuery query(db());
        return query.exec(sql) ? QString() : QStringLiteral("error: ") + query.lastError().databaseText();
    }

    // Enables the role as the module does: nothing, or the server's message when it is refused.
    QString enableRole(const QString& role, const QString& password) const {
        try {
            SuiteDbFixture::enableRole(db(), role, password);
            return QString();
        } catch (const platform::DatabaseError& e) {
            return QStringLiteral("error: ") + e.message();
        }
    }

    // The first value of the statement's first row; the server's message when it fails.
    QString value(const QString& sql) const {
        QSqlQuery query(db());
        if (!query.exec(sql))
            return QStringLiteral("error: ") + query.lastError().databaseText();
        return query.next() ? query.value(0).toString() : QString();
    }

private:
    static inline int count_ = 0;
    QString name_;
};

} // namespace

class TestSuiteDbServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testserver::Address where;
        try {
            where = testserver::address();
        } catch (const platform::Error& e) {
            QFAIL(qPrintable(e.message()));
        }
        socket_ = where.socketFolder;
        port_ = where.port;
        const auto tag = QString::number(QRandomGenerator::global()->generate(), 16).toUpper();
        login_ = QStringLiteral("ESTACAO_") + tag;
        databases_ = {QStringLiteral("suite_a_") + tag.toLower(), QStringLiteral("suite_b_") + tag.toLower()};
        Connection admin(socket_, port_, QStringLiteral("postgres"), QStringLiteral("postgres"));
        QVERIFY2(admin.isOpen(), qPrintable(admin.db().lastError().text()));
        for (const QString& name : databases_)
            QCOMPARE(admin.run(QStringLiteral("CREATE DATABASE %1").arg(name)), QString());
    }

    void cleanupTestCase() {
        if (databases_.isEmpty())
            return;
        Connection admin(socket_, port_, QStringLiteral("postgres"), QStringLiteral("postgres"));
        for (const QString& name : databases_)
            admin.value(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        admin.value(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(login_));
    }

    // Two databases of one server share the login: the second sets its password again, and the login
    // reaches the tables of either only after enabling the role with that database's password.
    void loginReachesTablesOnlyThroughItsRole() {
        createSuite(databases_[0], "primeira", "papel-a");
        createSuite(databases_[1], "segunda", "papel-b");
        {
            Connection refused(QStringLiteral("127.0.0.1"), port_, databases_[0], login_, "primeira");
            QVERIFY(!refused.isOpen());
        }
        for (const auto& [database, rolePassword] :
             {std::pair{databases_[0], "papel-a"}, std::pair{databases_[1], "papel-b"}}) {
            Connection station(QStringLiteral("127.0.0.1"), port_, database, login_, "segunda");
            QVERIFY2(station.isOpen(), qPrintable(station.db().lastError().text()));
            QVERIFY(station.value("SELECT count(*) FROM tulko_pec.parametros").contains("permission denied"));
            QVERIFY(station.enableRole("TULKO_USER", "papel-c")
                        .contains("ORA-01979: missing or invalid password for role"));
            QCOMPARE(station.enableRole("tulko_user", rolePassword), QString());
            QCOMPARE(station.value("SELECT count(*) FROM tulko_pec.parametros"), QString("0"));
            QVERIFY(
                station.value("SELECT count(*) FROM tulko_pec.papel_banco").contains("permission denied"));
            QVERIFY(
                station.value("UPDATE tulko_pec.lote_abate SET sequencia = 1").contains("permission denied"));
        }
    }

    // Membership alone never lends the role: a login is no member of it, before or after the module's
    // set-up, and takes it neither by SET ROLE nor through the gate's parts inside a transaction of its own
    // (where a rollback could undo the count of a wrong password).
    void roleOpensOnlyThroughItsPasswordCheck() {
        Connection station(QStringLiteral("127.0.0.1"), port_, databases_[0], login_, "segunda");
        Connection other(QStringLiteral("127.0.0.1"), port_, databases_[0], login_, "segunda");
        const QString memberships =
            QStringLiteral("SELECT count(*) FROM pg_catalog.pg_auth_members WHERE member = '\"%1\"'::regrole")
                .arg(login_);
        QCOMPARE(station.value(memberships), QString("0"));
        for (const char* takeRole :
             {"SET ROLE tulko_user", "SET ROLE tulko_porteiro", "SET SESSION AUTHORIZATION tulko_user"})
            QVERIFY2(station.run(takeRole).contains("permission denied"), takeRole);

        QCOMPARE(station.run("BEGIN"), QString());
        QCOMPARE(station.run("SELECT tulko.papel_confere('TULKO_USER', 'papel-a')"), QString());
        QVERIFY(
            station.run("SELECT tulko.papel_concede('TULKO_USER')").contains("outside a transaction block"));
        QCOMPARE(station.run("ROLLBACK"), QString());
        QCOMPARE(station.run("BEGIN"), QString());
        QVERIFY(station.run("CALL tulko.set_role('TULKO_USER', 'papel-a')").contains("invalid transaction"));
        QCOMPARE(station.run("ROLLBACK"), QString());
        QVERIFY(station.value("SELECT count(*) FROM tulko_pec.registro_abate").contains("permission denied"));

        QCOMPARE(station.enableRole("TULKO_USER", "papel-a"), QString());
        QCOMPARE(station.value("SELECT current_user"), QString("tulko_user"));
        QCOMPARE(station.value(memberships), QString("0"));
        QVERIFY(other.run("SET ROLE tulko_user").contains("permission denied"));
        QVERIFY(other.value("SELECT count(*) FROM tulko_pec.registro_abate").contains("permission denied"));
    }

    // Failed checks are slowed, counted per login whatever the caller's transactions do, and logged
    // without the password; five in a row refuse the login for a while, its right password included, in
    // every session of it.
    void guessingIsSlowedAndRefused() {
        Connection guesser(QStringLiteral("127.0.0.1"), port_, databases_[1], login_, "segunda");
        QElapsedTimer guessing;
        guessing.start();
        for (int guess = 1; guess <= 4; ++guess)
            QVERIFY(guesser.enableRole("TULKO_USER", QStringLiteral("PALPITE%1").arg(guess))
                        .contains("ORA-01979"));
        QVERIFY2(guessing.elapsed() >= 4000, qPrintable(QString::number(guessing.elapsed())));
        // A right password checked in a transaction rolled back resets nothing.
        QCOMPARE(guesser.run("BEGIN"), QString());
        QCOMPARE(guesser.run("SELECT tulko.papel_confere('TULKO_USER', 'papel-b')"), QString());
        QCOMPARE(guesser.run("ROLLBACK"), QString());
        QVERIFY(guesser.enableRole("TULKO_USER", "PALPITE5").contains("ORA-01979"));

        Connection station(QStringLiteral("127.0.0.1"), port_, databases_[1], login_, "segunda");
        QVERIFY(station.enableRole("TULKO_USER", "papel-b").contains("ORA-28000"));
        QFile log(testserver::logFile());
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
        const QByteArray text = log.readAll();
        QVERIFY(
            text.contains(QStringLiteral("wrong password from login %1 (5 failed").arg(login_).toLatin1()));
        QVERIFY(text.contains(QStringLiteral("login %1 refused until").arg(login_).toLatin1()));
        QVERIFY(!text.contains("PALPITE"));

        Connection admin(socket_, port_, databases_[1], QStringLiteral("postgres"));
        QCOMPARE(admin.run("DELETE FROM tulko_pec.tentativa_papel"), QString());
        QCOMPARE(station.enableRole("TULKO_USER", "papel-b"), QString());
    }

    // A station that vanished in the middle of a save (its PC off, its link cut: the server hears nothing
    // more of it) loses its session and its locks within the bounds its login has in the database; another
    // station then gets the row.
    void vanishedStationReleasesItsLocks() {
        Connection vanished(QStringLiteral("127.0.0.1"), port_, databases_[0], login_, "segunda");
        QCOMPARE(vanished.value("SHOW idle_in_transaction_session_timeout"), QString("5s"));
        QCOMPARE(vanished.value("SHOW tcp_keepalives_idle"), QString("10"));
        QCOMPARE(vanished.enableRole("TULKO_USER", "papel-a"), QString());
        QCOMPARE(vanished.run("BEGIN"), QString());
        // What a save's history write holds until its end.
        QCOMPARE(vanished.run("LOCK TABLE tulko_pec.historico_anomalia IN ROW EXCLUSIVE MODE"), QString());

        Connection admin(socket_, port_, databases_[0], QStringLiteral("postgres"));
        QElapsedTimer waiting;
        waiting.start();
        QCOMPARE(admin.run("BEGIN"), QString());
        QCOMPARE(admin.run("SET LOCAL lock_timeout = '30s'"), QString());
        QCOMPARE(admin.run("LOCK TABLE tulko_pec.historico_anomalia IN SHARE MODE"), QString());
        qInfo("the vanished session's lock was freed after %lld ms", waiting.elapsed());
        QVERIFY2(waiting.elapsed() < 7000, qPrintable(QString::number(waiting.elapsed())));
        QCOMPARE(admin.run("COMMIT"), QString());
        QVERIFY(!vanished.run("COMMIT").isEmpty());
    }

    // Each session has its own key table: rows of one are never seen or deleted by another.
    void keyTableIsPrivateToTheSession() {
        Connection first(QStringLiteral("127.0.0.1"), port_, databases_[0], login_, "segunda");
        Connection second(QStringLiteral("127.0.0.1"), port_, databases_[0], login_, "segunda");
        for (Connection* session : {&first, &second}) {
            QCOMPARE(session->run("SELECT tulko.set_nls_parameters()"), QString());
            QCOMPARE(session->enableRole("TULKO_USER", "papel-a"), QString());
        }
        QCOMPARE(first.run("INSERT INTO clausula_in (chave, numero) VALUES (1, 10), (1, 11)"), QString());
        QCOMPARE(second.run("INSERT INTO clausula_in (chave, numero) VALUES (1, 20)"), QString());
        QCOMPARE(second.run("DELETE FROM clausula_in WHERE chave = 1"), QString());
        QCOMPARE(first.value("SELECT sum(numero) FROM clausula_in WHERE chave = 1"), QString("21"));
        QCOMPARE(second.value("SELECT count(*) FROM clausula_in"), QString("0"));
    }

    // The demo on the server is the embedded demo's plant, row for row.
    void demoIsTheEmbeddedPlant() {
        suitedb::DemoOptions options;
        options.days = 2;
        options.headPerDay = 120;
        options.historyRows = 40;
        options.seed = 11;
        options.firstDate = QDate(2025, 6, 24);
        options.credentials = {login_, "segunda", "papel-a"};
        const SuiteDbFixture embedded(options);
        const QString name = databases_[0] + QStringLiteral("_demo");
        databases_ << name;
        {
            Connection admin(socket_, port_, QStringLiteral("postgres"), QStringLiteral("postgres"));
            QCOMPARE(admin.run(QStringLiteral("CREATE DATABASE %1").arg(name)), QString());
        }
        Connection admin(socket_, port_, name, QStringLiteral("postgres"));
        suitedb::server::generateDemo(admin.db(), options);

        const QString digest = QStringLiteral(
            "SELECT %1(ID_REGISTRO_ABATE || ':' || coalesce(CRACHA || '', '') || ':' || ID_ESPECIE || ':' || "
            "coalesce(ID_DIA || '', '') || ':' || DATA_ABATE || ':' || coalesce(PROCEDENCIA_FINAL || '', "
            "''), ',') "
            "FROM (SELECT * FROM %2REGISTRO_ABATE ORDER BY ID_REGISTRO_ABATE) r");
        QCOMPARE(admin.value(digest.arg("string_agg", "tulko_pec.")),
                 embedded.scalar(digest.arg("group_concat", QString())).toString());
        QCOMPARE(admin.value("SELECT nextval('tulko_pec.sq_historico_anomalia')"), QString("41"));
    }

private:
    void createSuite(const QString& database, const char* password, const char* rolePassword) {
        Connection admin(socket_, port_, database, QStringLiteral("postgres"));
        suitedb::server::create(admin.db(), {login_, password, rolePassword});
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError,
                                 suitedb::server::create(admin.db(), {login_, password, rolePassword}));
    }

    QString socket_;
    int port_ = 0;
    QString login_;
    QStringList databases_;
};

QTEST_GUILESS_MAIN(TestSuiteDbServer)
#include "test_server.moc"
