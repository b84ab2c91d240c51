#include "platform/error.h"
#include "platform/preparedstatements.h"
#include "platform/query.h"
#include "session/formatsettings.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "session/transaction.h"
#include "suitedb/server.h"
#include "support/engine.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"
#include "support/testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using session::Global_Library;
using Params = session::TGlobal_Library::ConnectionParams;

namespace {

// Ports of the test's own on the loopback interface.
struct Ports {
    quint16 closed = 0; // nothing listens there
    quint16 silent = 0; // takes connections and never answers
};

// Points what the host hands over at the case's target, from the test's suite database.
using Aim = std::function<void(const SuiteDbFixture&, const Ports&, Params&)>;

quint16 freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// The SERVER NAME of the test's database on another port of this machine.
QString onPort(const SuiteDbFixture& db, quint16 port) {
    return QStringLiteral("127.0.0.1:%1/%2").arg(port).arg(db.serverName().section(u'/', -1));
}

// A login of the server that the suite did not add: it logs in, and may not call the suite's routines.
// Roles belong to the whole server: the name is this process's own.
QString loginTheSuiteDidNotAdd(const SuiteDbFixture& db) {
    const QString login = QStringLiteral("ESTACAO_ALHEIA_%1").arg(QCoreApplication::applicationPid());
    db.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"; CREATE ROLE \"%1\" LOGIN PASSWORD '%2'")
                .arg(login, db.credentials().password));
    return login;
}

} // namespace

Q_DECLARE_METATYPE(Aim)

// The database session: connect, the suite's set-up of a new session, the company, the transaction.
class TestGlobalLibrary : public QObject {
    Q_OBJECT

    // Whether the role is enabled: the suite's tables answer only then.
    static bool roleEnabled() {
        platform::Query q(session::sessionConnection());
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM TULKO_PEC.PARAMETROS"));
        try {
            q.open();
            return true;
        } catch (const platform::DatabaseError&) {
            return false;
        }
    }

    // Whether the session has a company: not when it may not even ask for it (a login the suite did not add).
    static bool companySet() {
        try {
            return session::GetEmpresa() != QVariant(0);
        } catch (const platform::DatabaseError&) {
            return false;
        }
    }

    // The rows of a key in the session's key table: on the server engine, the session's temporary table.
    static int keyRows(int key) {
        platform::Query q(session::sessionConnection());
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM %1 WHERE CHAVE = :K")
                     .arg(currentEngine() == Engine::Server ? "pg_temp.CLAUSULA_IN" : "TULKO.CLAUSULA_IN"));
        q.setParam(QStringLiteral("K"), platform::ParamType::Integer, key);
        q.open();
        return q.asInteger(QStringLiteral("N"));
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void cleanup() { session::FormatSettings::module().setRegional(QLocale::c()); }

    void connectSetsRoleAndCompany() {
        SuiteDbFixture db;
        SessionFixture s(db, QStringLiteral("7"));
        QVERIFY(!s.library().isOpen());
        QVERIFY(!s.library().SQLconectionThreads().isOpen());
        s.connect();
        QVERIFY(s.library().connected());
        QVERIFY(roleEnabled());
        QCOMPARE(session::GetEmpresa(), QVariant(7));
        QCOMPARE(session::GetEmpresa().metaType().id(), QMetaType::Int);
        QCOMPARE(session::GetUsuario(), QStringLiteral("ESTACAO"));
        QVERIFY(!s.library().SQLconectionThreads().isOpen());
    }

    // An open, set-up connection is not opened again: the company set afterwards stays.
    void openConnectionIsNotReopened() {
        SuiteDbFixture db;
        db.exec("INSERT INTO PARAMETROS (CODIGO_EMPRESA) VALUES (12)");
        SessionFixture s(db, QStringLiteral("7"));
        s.connect();
        s.library().SetEmpresa(12);
        s.connect();
        QCOMPARE(session::GetEmpresa(), QVariant(12));
    }

    // The role statement fails: language settings and company do not run, the connection stays open,
    // and the database's error reaches the caller. The next connect does not pass over the failed set-up.
    void wrongRolePasswordStopsTheSetUp() {
        SuiteDbFixture db;
        SessionFixture s(db, QStringLiteral("7"), QStringLiteral("WRONG0PASSWORD"));
        try {
            s.connect();
            QFAIL("the connect succeeded");
        } catch (const platform::DatabaseError& e) {
            QVERIFY2(e.message().contains(QLatin1String("ORA-01979")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("WRONG0PASSWORD")));
        }
        QVERIFY(s.library().isOpen());
        QVERIFY(!s.library().connected());
        QCOMPARE(session::GetEmpresa(), QVariant(0));
        QVERIFY(!roleEnabled());
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, s.connect());
        QCOMPARE(session::GetEmpresa(), QVariant(0));
    }

    // The role's password goes to the server bound, never in a statement's text: the server's log, which
    // keeps the text of a failed statement, holds none of it, whether the password was wrong or the database
    // had no suite.
    void rolePasswordReachesNoLog() {
        if (currentEngine() == Engine::Embedded)
            QSKIP("The embedded database keeps no log");
        SuiteDbFixture db;
        const QString password = QStringLiteral("NOLOG%1").arg(QCoreApplication::applicationPid());
        {
            SessionFixture wrong(db, QStringLiteral("1"), password);
            QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, wrong.connect());
        }
        {
            suitedb::Credentials credentials = db.credentials();
            credentials.rolePassword = password;
            SessionFixture noSuite(testserver::serverName(QStringLiteral("postgres")), credentials,
                                   QStringLiteral("1"));
            try {
                noSuite.connect();
                QFAIL("the connect succeeded");
            } catch (const platform::DatabaseError& e) {
                QVERIFY2(e.message().contains(QLatin1String("tulko")), qPrintable(e.message()));
            }
        }
        QFile log(testserver::logFile());
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("CALL TULKO.SET_ROLE('TULKO_USER', $1)"));
        QVERIFY(!text.contains(password.toLatin1()));
    }

    // Every way a connect fails reaches the caller with the database's message (the server's own on the
    // server engine) and leaves nothing behind: no session, or, when the login got in and the role step
    // failed, a connection without role or company. A server that never answers is given up at the connect
    // timeout.
    void loginFailuresReachTheCaller_data() {
        QTest::addColumn<Aim>("aim");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message"); // empty: no such case on the embedded database
        QTest::addColumn<QString>("serverMessage");
        const Aim wrongPassword = [](const SuiteDbFixture&, const Ports&, Params& params) {
            params.password = QStringLiteral("not-the-password");
        };
        const Aim missingDatabase = [](const SuiteDbFixture& db, const Ports&, Params& params) {
            params.databaseName = db.engine() == Engine::Server
                                      ? testserver::serverName(QStringLiteral("sem_suite"))
                                      : db.folder() + QStringLiteral("/missing.db");
        };
        // A path has no form to break: the embedded database's malformed name is the empty one.
        const Aim malformedName = [](const SuiteDbFixture& db, const Ports&, Params& params) {
            params.databaseName = db.engine() == Engine::Server
                                      ? db.serverName() + QStringLiteral(" host=elsewhere")
                                      : QString();
        };
        const Aim serverDown = [](const SuiteDbFixture& db, const Ports& ports, Params& params) {
            params.databaseName = onPort(db, ports.closed);
        };
        const Aim serverSilent = [](const SuiteDbFixture& db, const Ports& ports, Params& params) {
            params.databaseName = onPort(db, ports.silent);
        };
        const Aim foreignLogin = [](const SuiteDbFixture& db, const Ports&, Params& params) {
            params.userName = loginTheSuiteDidNotAdd(db);
        };
        // clang-format off
        QTest::newRow("wrong password") << wrongPassword << false
            << "ORA-01017" << R"(password authentication failed for user "ESTACAO")";
        QTest::newRow("missing database") << missingDatabase << false
            << "missing.db does not exist" << R"(database "sem_suite" does not exist)";
        QTest::newRow("malformed server name") << malformedName << false
            << "the server name is empty" << "Nome do servidor inválido";
        QTest::newRow("server down") << serverDown << false << "" << "Connection refused";
        QTest::newRow("server unreachable") << serverSilent << false << "" << "timeout expired";
        QTest::newRow("login the suite did not add") << foreignLogin << true
            << "" << "permission denied for schema tulko";
        // clang-format on
    }
    void loginFailuresReachTheCaller() {
        QFETCH(Aim, aim);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        QFETCH(QString, serverMessage);
        if (currentEngine() == Engine::Embedded && message.isEmpty())
            QSKIP("The embedded database has no server between the station and its file, and every login of "
                  "it may enable the role");
        SuiteDbFixture db;
        QTcpServer silent; // listens, and never reads what comes
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const Ports ports{freePort(), silent.serverPort()};
        SessionFixture s(db);
        aim(db, ports, s.library().params());

        QElapsedTimer connecting;
        connecting.start();
        try {
            s.connect();
            QFAIL("the connect succeeded");
        } catch (const platform::Error& e) {
            const QString& expected = db.engine() == Engine::Server ? serverMessage : message;
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
            QVERIFY2(expected.isEmpty() || e.message().count(expected) == 1, qPrintable(e.message()));
        }
        QVERIFY2(connecting.elapsed() < 10000, qPrintable(QString::number(connecting.elapsed())));
        QCOMPARE(s.library().isOpen(), opens);
        QVERIFY(!s.library().connected());
        if (opens) {
            QVERIFY(!roleEnabled());
            QVERIFY(!companySet());
        } else {
            QVERIFY_THROWS_EXCEPTION(platform::Error, session::GetUsuario());
        }
    }

    // "DEFAULT COMPANY" is read with the module's regional settings; anything that is not a number is 0.
    void companyFromDefaultCompany_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("company");
        // clang-format off
        QTest::newRow("absent") << "C" << "" << 0;
        QTest::newRow("whole") << "C" << "3" << 3;
        QTest::newRow("blanks around") << "C" << " 4 " << 4;
        QTest::newRow("1,0 under Portuguese settings") << "pt_BR" << "1,0" << 1;
        QTest::newRow("1,0 under point-decimal settings") << "C" << "1,0" << 0;
        QTest::newRow("1.0 under Portuguese settings") << "pt_BR" << "1.0" << 0;
        QTest::newRow("not a number") << "C" << "ABC" << 0;
        QTest::newRow("not finite") << "C" << "inf" << 0;
        // clang-format on
    }
    void companyFromDefaultCompany() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(int, company);
        session::FormatSettings::module().setRegional(QLocale(locale));
        SuiteDbFixture db;
        SessionFixture s(db, text);
        s.connect();
        QCOMPARE(session::GetEmpresa(), QVariant(company));
    }

    void setEmpresa() {
        SuiteDbFixture db;
        db.exec("INSERT INTO PARAMETROS (CODIGO_EMPRESA) VALUES (25)");
        SessionFixture s(db);
        QVERIFY_THROWS_EXCEPTION(platform::Error, s.library().SetEmpresa(2)); // not connected
        s.connect();
        s.library().SetEmpresa(25);
        QCOMPARE(session::GetEmpresa(), QVariant(25));
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 s.library().SetEmpresa(std::numeric_limits<double>::quiet_NaN()));
        QCOMPARE(session::GetEmpresa(), QVariant(25));
    }

    // A company is one the database knows, by the station's parameters or by purchase orders; another is
    // refused, named, and the session keeps its company.
    void setEmpresaNeedsAKnownCompany_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("known");
        QTest::newRow("parameters") << "INSERT INTO PARAMETROS (CODIGO_EMPRESA) VALUES (9)" << true;
        QTest::newRow("purchase order")
            << "INSERT INTO ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) VALUES (1, 9)" << true;
        QTest::newRow("other companies only")
            << "INSERT INTO PARAMETROS (CODIGO_EMPRESA) VALUES (90);"
               "INSERT INTO ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) VALUES (1, 19)"
            << false;
    }
    void setEmpresaNeedsAKnownCompany() {
        QFETCH(QString, rows);
        QFETCH(bool, known);
        SuiteDbFixture db;
        db.exec(rows);
        SessionFixture s(db, QStringLiteral("3"));
        s.connect();
        try {
            s.library().SetEmpresa(9);
            QVERIFY(known);
            QCOMPARE(session::GetEmpresa(), QVariant(9));
        } catch (const platform::Error& e) {
            QVERIFY2(!known, qPrintable(e.message()));
            QVERIFY2(e.message().contains(QLatin1String("empresa 9 ")), qPrintable(e.message()));
            QCOMPARE(session::GetEmpresa(), QVariant(3));
        }
    }

    // The settings file is read at each connect: a missing file is a clear error then, and a set-up that
    // failed on a wrong role password runs again, with the corrected file, on the connection left open.
    void settingsFileReadAtConnect() {
        SuiteDbFixture db;
        const auto settingsWith = [&](const QString& rolePassword) {
            return ModuleSettingsFile::rolePasswordIni(rolePassword, driverOf(db.engine()));
        };
        std::optional<ModuleSettingsFile> settings(std::in_place,
                                                   settingsWith(db.credentials().rolePassword));
        session::TGlobal_Library library; // its connections are made for the driver the file names now
        session::Global_Library = &library;
        library.params().databaseName = db.serverName();
        library.params().userName = db.credentials().user;
        library.params().password = db.credentials().password;
        library.setParam(QLatin1String(session::kDefaultCompanyParam), QStringLiteral("5"));
        QFile::remove(settings->path());
        QVERIFY_THROWS_EXCEPTION(platform::Error, library.connect());
        QVERIFY(!library.isOpen());

        settings.emplace(settingsWith(QStringLiteral("WRONG1")));
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, library.connect());
        QVERIFY(library.isOpen() && !library.connected());

        settings.emplace(settingsWith(db.credentials().rolePassword));
        library.connect();
        QVERIFY(library.connected());
        QVERIFY(roleEnabled());
        QCOMPARE(session::GetEmpresa(), QVariant(5));
        session::Global_Library = nullptr;
    }

    // A statement the server refuses is only that; a session the server ended fails its next statement with
    // ConnectionLost, and reconnect() makes it anew as it was: role, the company SetEmpresa chose, the key
    // table, and none of the old connection's prepared statements.
    void reconnectAfterTheServerEndedTheSession() {
        if (currentEngine() == Engine::Embedded)
            QSKIP("The embedded database is a file the module opens once: there is no connection to lose.");
        SuiteDbFixture db;
        db.exec("INSERT INTO PARAMETROS (CODIGO_EMPRESA) VALUES (12)");
        SessionFixture s(db, QStringLiteral("7"));
        s.connect();
        s.library().SetEmpresa(12);
        platform::Query refused(session::sessionConnection());
        refused.setSql(QStringLiteral("SELECT 1 / 0 N FROM DUAL"));
        try {
            refused.open();
            QFAIL("a division by zero was answered");
        } catch (const platform::ConnectionLost&) {
            QFAIL("a refused statement was taken for a lost connection");
        } catch (const platform::DatabaseError&) {
        }

        QCOMPARE(
            db.scalar("SELECT count(*) FILTER (WHERE pg_terminate_backend(pid, 5000)) FROM pg_stat_activity "
                      "WHERE datname = current_database() AND usename = 'ESTACAO'")
                .toInt(),
            1);
        QVERIFY_THROWS_EXCEPTION(platform::ConnectionLost, session::GetEmpresa());
        s.library().reconnect();
        QVERIFY(s.library().connected());
        QVERIFY(roleEnabled());
        QCOMPARE(session::GetEmpresa(), QVariant(12));
        QSqlQuery q(session::sessionConnection());
        QVERIFY2(q.exec(QStringLiteral("SELECT count(*) FROM clausula_in")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")) && q.next());
        QCOMPARE(q.value(0).toInt(), platform::PreparedStatements::count(session::sessionConnection()));
    }

    void transactionCommitsOrRollsBack() {
        SuiteDbFixture db;
        SessionFixture s(db);
        s.connect();
        {
            session::Transaction t;
            QVERIFY(t.inTransaction());
            session::InsereClausulaIn(10, 1);
        } // not committed
        QCOMPARE(keyRows(10), 0);
        {
            session::Transaction t;
            session::InsereClausulaIn(10, 2);
            t.rollback();
            QVERIFY(!t.inTransaction());
        }
        QCOMPARE(keyRows(10), 0);
        {
            session::Transaction t;
            session::InsereClausulaIn(10, 3);
            t.commit();
            QVERIFY(!t.inTransaction());
            QVERIFY_THROWS_EXCEPTION(platform::Error, t.commit());
        }
        QCOMPARE(keyRows(10), 1);
    }

    // The write lock is taken at the start: a second session cannot begin writing meanwhile.
    void transactionTakesTheWriteLockUpFront() {
        if (currentEngine() == Engine::Server)
            QSKIP("The server locks the rows a transaction writes, as it writes them; the embedded file has "
                  "one "
                  "writer at a time");
        SuiteDbFixture db;
        SessionFixture first(db);
        first.connect();
        QSqlDatabase other = db.openSession();
        platform::Query pragma(other);
        pragma.setSql(QStringLiteral("PRAGMA busy_timeout = 0"));
        pragma.open();
        session::Transaction t;
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, session::Transaction{other});
        t.rollback();
        session::Transaction second(other);
        QVERIFY(second.inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestGlobalLibrary)
#include "test_globallibrary.moc"
