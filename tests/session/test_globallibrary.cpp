#include "platform/error.h"
#include "platform/query.h"
#include "session/formatsettings.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "session/transaction.h"
#include "support/engine.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"

#include <QTest>

#include <cmath>
#include <limits>

using session::Global_Library;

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

    static int keyRows(int key) {
        platform::Query q(session::sessionConnection());
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM TULKO.CLAUSULA_IN WHERE CHAVE = :K"));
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

    void loginFailuresReachTheCaller_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        // clang-format off
        QTest::newRow("wrong password") << "" << "not-the-password";
        QTest::newRow("missing file") << "missing.db" << "";
        // clang-format on
    }
    void loginFailuresReachTheCaller() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        SuiteDbFixture db;
        SessionFixture s(db);
        if (!file.isEmpty())
            s.library().params().databaseName = db.folder() + u'/' + file;
        if (!password.isEmpty())
            s.library().params().password = password;
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, s.connect());
        QVERIFY(!s.library().isOpen());
        QVERIFY_THROWS_EXCEPTION(platform::Error, session::GetUsuario());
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
        session::TGlobal_Library library;
        session::Global_Library = &library;
        library.params().databaseName = db.path();
        library.params().userName = db.credentials().user;
        library.params().password = db.credentials().password;
        library.setParam(QLatin1String(session::kDefaultCompanyParam), QStringLiteral("5"));
        {
            ModuleSettingsFile settings(ModuleSettingsFile::rolePasswordIni(db.credentials().rolePassword));
            QFile::remove(settings.path());
            QVERIFY_THROWS_EXCEPTION(platform::Error, library.connect());
            QVERIFY(!library.isOpen());
        }
        {
            ModuleSettingsFile settings(ModuleSettingsFile::rolePasswordIni(QStringLiteral("WRONG1")));
            QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, library.connect());
            QVERIFY(library.isOpen() && !library.connected());
        }
        ModuleSettingsFile settings(ModuleSettingsFile::rolePasswordIni(db.credentials().rolePassword));
        library.connect();
        QVERIFY(library.connected());
        QVERIFY(roleEnabled());
        QCOMPARE(session::GetEmpresa(), QVariant(5));
        session::Global_Library = nullptr;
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
