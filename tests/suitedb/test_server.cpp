// What only the server has: logins that are the server's roles, gated by the role's password, shared by
// the databases of one server, and a key table private to each session. Needs the test server
// (CRONOLOGIA_TEST_SERVER); fails without it.

#include "platform/error.h"
#include "suitedb/demo.h"
#include "suitedb/server.h"
#include "support/suitedbfixture.h"
#include "support/testserver.h"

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
            QVERIFY(station.value("SELECT tulko.set_role('TULKO_USER', 'papel-c')")
                        .contains("ORA-01979: missing or invalid password for role"));
            QCOMPARE(
                station.run(QStringLiteral("SELECT tulko.set_role('tulko_user', '%1')").arg(rolePassword)),
                QString());
            QCOMPARE(station.value("SELECT count(*) FROM tulko_pec.parametros"), QString("0"));
            QVERIFY(
                station.value("SELECT count(*) FROM tulko_pec.papel_banco").contains("permission denied"));
            QVERIFY(
                station.value("UPDATE tulko_pec.lote_abate SET sequencia = 1").contains("permission denied"));
        }
    }

    // Each session has its own key table: rows of one are never seen or deleted by another.
    void keyTableIsPrivateToTheSession() {
        Connection first(QStringLiteral("127.0.0.1"), port_, databases_[0], login_, "segunda");
        Connection second(QStringLiteral("127.0.0.1"), port_, databases_[0], login_, "segunda");
        for (Connection* session : {&first, &second}) {
            QCOMPARE(session->run("SELECT tulko.set_nls_parameters()"), QString());
            QCOMPARE(session->run("SELECT tulko.set_role('TULKO_USER', 'papel-a')"), QString());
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
