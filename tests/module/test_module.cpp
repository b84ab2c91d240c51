#include "module/entrypoints.h"
#include "module/exports/exports.h"
#include "module/modulestate.h"
#include "platform/dialogs.h"
#include "session/formatsettings.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "suitedb/routines.h"
#include "suitedb/server.h"
#include "suitedb/sqlite.h"
#include "support/engine.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using module::F_ClassificacaoCronologia;

namespace {

// A routine of the connected session that answers its first `calls` calls with the local time and
// fails from then on, as a server that stops answering does.
struct FailingRoutine {
    int calls;
    static void run(sqlite3_context* ctx, int, sqlite3_value**) {
        auto* routine = static_cast<FailingRoutine*>(sqlite3_user_data(ctx));
        if (routine->calls-- > 0) {
            const QByteArray now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toLatin1();
            sqlite3_result_text(ctx, now.constData(), -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_result_error(ctx, "ORA-03113: end-of-file on communication channel", -1);
        }
    }
    // Replaces the session's routine of that name (without arguments).
    void install(const char* name) {
        sqlite3* db = suitedb::sqlite::handleOf(session::Global_Library->DBXConnection().driver()->handle());
        QCOMPARE(sqlite3_create_function_v2(db, name, 0, SQLITE_UTF8, this, run, nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }
    // The same on the server, whose routines are the database's: replaces the routine (a signature such as
    // "tulko.sysdate() RETURNS timestamp") by one that answers the first calls of each session with the
    // answer and fails from then on. The calls are counted in a setting of the session.
    void install(const SuiteDbFixture& db, const char* signature, const char* answer) {
        db.exec(QStringLiteral(R"(CREATE OR REPLACE FUNCTION %1 LANGUAGE plpgsql AS $$
DECLARE
    answered integer := coalesce(nullif(current_setting('failing.calls', true), ''), '0')::integer;
BEGIN
    PERFORM set_config('failing.calls', (answered + 1)::text, false);
    IF answered >= %2 THEN
        RAISE EXCEPTION 'ORA-03113: end-of-file on communication channel';
    END IF;
    RETURN %3;
END $$)")
                    .arg(QLatin1String(signature))
                    .arg(calls)
                    .arg(QLatin1String(answer)));
    }
};

void setServerClock(const SuiteDbFixture& db, qint64 offset) {
    if (db.engine() == Engine::Server)
        suitedb::server::setServerClockOffset(db.raw(), offset);
    else
        suitedb::setServerClockOffset(db.path(), offset);
}

} // namespace

// The module through its C entry points, as the host drives it, on a real suite database.
class TestModule : public QObject {
    Q_OBJECT

    QTemporaryDir temp_; // the work directory goes here, not to the shared /tmp
    std::unique_ptr<SuiteDbFixture> db_;
    std::unique_ptr<ModuleSettingsFile> settings_;

    QByteArray connectionText(const QString& password, const QString& company = QStringLiteral("3")) const {
        return QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=%4\r\n")
            .arg(db_->serverName(), db_->credentials().user, password, company)
            .toLocal8Bit();
    }

    void connectModule() {
        DBSyncXE(0, 0, connectionText(db_->credentials().password).constData());
        QVERIFY2(!LibMensagemErro(), LibMensagemErro());
    }

    static QString lastError() { return QString::fromLocal8Bit(LibMensagemErro()); }

    // The suite database the module's session has open: its file, or its name on the server.
    static QString sessionDatabase() {
        const QSqlDatabase session = session::Global_Library->DBXConnection();
        if (currentEngine() == Engine::Server) {
            QSqlQuery q(session);
            return q.exec("SELECT current_database()") && q.next() ? q.value(0).toString() : QString();
        }
        sqlite3* db = suitedb::sqlite::handleOf(session.driver()->handle());
        return QFileInfo(QString::fromUtf8(sqlite3_db_filename(db, "TULKO_PEC"))).canonicalFilePath();
    }
    // The same of a fixture.
    static QString databaseOf(const SuiteDbFixture& db) {
        return db.engine() == Engine::Server ? db.serverName().section(u'/', -1)
                                             : QFileInfo(db.path()).canonicalFilePath();
    }

    struct Opened {
        bool window = false;    // a modal window was shown
        QStringList warnings;   // message boxes shown
        bool conclusive = true; // both clocks were read within one second of the wall clock
    };

    // Opens a modal station window, closing it as soon as it shows.
    static Opened openModal() {
        Opened result;
        platform::ScriptedDialogs dialogs;
        QObject context;
        qint64 shownAt = 0;
        QTimer::singleShot(0, &context, [&] {
            if (F_ClassificacaoCronologia && F_ClassificacaoCronologia->isVisible()) {
                result.window = true;
                shownAt = QDateTime::currentSecsSinceEpoch();
                F_ClassificacaoCronologia->close();
            }
        });
        // Start early in a second, so that both clock readings fall in the same second.
        while (QDateTime::currentDateTime().time().msec() > 200)
            QTest::qSleep(5);
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        Ex_F_ClassificacaoCronologia(0, 1);
        const qint64 after = result.window ? shownAt : QDateTime::currentSecsSinceEpoch();
        result.conclusive = before == after;
        for (const auto& shown : dialogs.messages)
            result.warnings << shown.text;
        return result;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase() {
        QVERIFY(temp_.isValid());
        qputenv("TMPDIR", QFile::encodeName(temp_.path()));
    }

    void init() {
        db_ = std::make_unique<SuiteDbFixture>();
        settings_ = std::make_unique<ModuleSettingsFile>(ModuleSettingsFile::iniFor(*db_));
    }

    void cleanup() {
        LibExit();
        module::resetReleasedModuleForTests();
        settings_.reset();
        db_.reset();
    }

    void startsAtTheFirstCallWithTheHostsApplication() {
        QVERIFY(!session::Global_Library || !session::Global_Library->isOpen());
        QApplication* app = qApp;
        connectModule();
        QCOMPARE(qApp, app);
        QVERIFY(session::Global_Library);
        QCOMPARE(session::FormatSettings::module().shortDateFormat(), QStringLiteral("dd/mm/yyyy"));
        // Qt's own texts in Portuguese for the host's application too.
        const QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QPointer<QWidget> search = module::F_PesquisaGlobal7.data();
        QPointer<QWidget> multiSearch = module::F_PesquisaGlobal7Report.data();
        QVERIFY(search && multiSearch);
        QVERIFY(!search->isVisible() && !multiSearch->isVisible());
        QCOMPARE(session::GetEmpresa(), QVariant(3));
        db_->exec("INSERT INTO PARAMETROS (CODIGO_EMPRESA) VALUES (8)");
        SetEmpresa(8.0);
        QVERIFY(!LibMensagemErro());
        QCOMPARE(session::GetEmpresa(), QVariant(8));
        LibExit();
        QVERIFY(!LibMensagemErro());
        QVERIFY(!session::Global_Library);
        QVERIFY(!search && !multiSearch);
        QCOMPARE(qApp, app);
    }

    void connectionFailuresReachTheHost_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("serverMessage");
        const QString noName = QStringLiteral("Nome do servidor inválido");
        // clang-format off
        QTest::newRow("wrong password")
            << "SERVER NAME=%1\r\nUSER NAME=ESTACAO\r\nPASSWORD=nope" << "ORA-01017"
            << R"(password authentication failed for user "ESTACAO")";
        QTest::newRow("blank before \"=\": no database name")
            << "SERVER NAME =%1\r\nUSER NAME=ESTACAO\r\nPASSWORD=senha-de-teste" << "server name is empty"
            << noName;
        QTest::newRow("no \"=\" anywhere") << "SERVER NAME %1" << "server name is empty" << noName;
        QTest::newRow("empty server name")
            << "SERVER NAME=\r\nUSER NAME=ESTACAO\r\nPASSWORD=senha-de-teste" << "server name is empty"
            << noName;
        QTest::newRow("huge server name")
            << "SERVER NAME=/" + QString(100000, u'd') + "%1\r\nUSER NAME=ESTACAO\r\nPASSWORD=senha-de-teste"
            << "suite.db does not exist" << noName;
        // clang-format on
    }
    void connectionFailuresReachTheHost() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, serverMessage);
        DBSyncXE(0, 0, text.arg(db_->serverName()).toLocal8Bit().constData());
        QVERIFY(LibMensagemErro());
        QVERIFY2(lastError().contains(db_->engine() == Engine::Server ? serverMessage : message),
                 qPrintable(lastError()));
        QVERIFY2(lastError().size() < 400, qPrintable(lastError().left(400))); // a message, not an echo
        SetEmpresa(1);
        QVERIFY2(lastError().contains(QLatin1String("DBSyncXE")), qPrintable(lastError()));
    }

    void wrongRolePasswordReachesTheHost() {
        ModuleSettingsFile wrong(ModuleSettingsFile::rolePasswordIni(QStringLiteral("NOTTHEROLEPASSWORD1"),
                                                                     driverOf(db_->engine())));
        DBSyncXE(0, 0, connectionText(db_->credentials().password).constData());
        QVERIFY2(lastError().contains(QLatin1String("ORA-01979")), qPrintable(lastError()));
        QVERIFY(!lastError().contains(QLatin1String("NOTTHEROLEPASSWORD1")));
        QCOMPARE(session::GetEmpresa(), QVariant(0));
        Ex_F_ClassificacaoCronologia(0, 0);
        QVERIFY(LibMensagemErro());
        QVERIFY(!F_ClassificacaoCronologia);
    }

    void callsOutOfOrderAreRefused() {
        DBSyncXE(0, 0, nullptr);
        QVERIFY2(lastError().contains(QLatin1String("nulo")), qPrintable(lastError()));
        SetEmpresa(1);
        QVERIFY(LibMensagemErro());
        Ex_F_ClassificacaoCronologia(0, 1);
        QVERIFY(LibMensagemErro());
        QVERIFY(!F_ClassificacaoCronologia);
        connectModule();
        LibExit();
        QVERIFY(!LibMensagemErro());
        for (const auto& call : std::initializer_list<std::function<void()>>{
                 [this] { DBSyncXE(0, 0, connectionText(db_->credentials().password).constData()); },
                 [] { SetEmpresa(1); }, [] { Ex_F_ClassificacaoCronologia(0, 0); }, [] { LibExit(); }}) {
            call();
            QVERIFY2(lastError().contains(QLatin1String("LibExit")), qPrintable(lastError()));
        }
    }

    // Modal: the clocks may differ by three hours exactly, not a second more, either way.
    void modalChecksTheServerClock_data() {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("opens");
        QTest::newRow("server 3 h ahead") << qint64(3 * 3600) << true;
        QTest::newRow("server 3 h 1 s ahead") << qint64(3 * 3600 + 1) << false;
        QTest::newRow("server 3 h behind") << qint64(-3 * 3600) << true;
        QTest::newRow("server 3 h 1 s behind") << qint64(-3 * 3600 - 1) << false;
        QTest::newRow("same clock") << qint64(0) << true;
    }
    void modalChecksTheServerClock() {
        QFETCH(qint64, offset);
        QFETCH(bool, opens);
        setServerClock(*db_, offset);
        connectModule();
        Opened opened;
        for (int attempt = 0; attempt < 5; ++attempt) {
            opened = openModal();
            QVERIFY2(!LibMensagemErro(), LibMensagemErro());
            if (opened.conclusive)
                break;
        }
        QVERIFY(opened.conclusive);
        QCOMPARE(opened.window, opens);
        const QString clockWarning =
            QStringLiteral("Data/hora do servidor é muito diferente do computador local.");
        QCOMPARE(opened.warnings, opens ? QStringList() : QStringList{clockWarning});
        QVERIFY(!F_ClassificacaoCronologia); // released in both cases
    }

    // The host cannot release the module under a modal window that is still open.
    void libExitWaitsForTheModalWindow() {
        connectModule();
        QString refused;
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            LibExit();
            refused = lastError();
            F_ClassificacaoCronologia->close();
        });
        Ex_F_ClassificacaoCronologia(0, 1);
        QVERIFY2(refused.contains(QLatin1String("modal")), qPrintable(refused));
        QVERIFY(session::Global_Library && session::Global_Library->connected());
    }

    // One load of the module is one session: the same text again changes nothing, other parameters are
    // refused and leave the session as it was.
    void secondDBSyncXEKeepsTheSession() {
        connectModule();
        DBSyncXE(0, 0, connectionText(db_->credentials().password).constData());
        QVERIFY2(!LibMensagemErro(), LibMensagemErro());
        SuiteDbFixture other;
        const QByteArray otherDatabase =
            QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\n")
                .arg(other.serverName(), other.credentials().user, other.credentials().password)
                .toLocal8Bit();
        for (const QByteArray& text :
             {otherDatabase, connectionText(db_->credentials().password, QStringLiteral("4"))}) {
            DBSyncXE(0, 0, text.constData());
            QVERIFY2(lastError().contains(QLatin1String("LibExit")) &&
                         lastError().contains(QLatin1String("SetEmpresa")),
                     qPrintable(lastError()));
            QVERIFY(session::Global_Library->connected());
            QCOMPARE(sessionDatabase(), databaseOf(*db_));
            QCOMPARE(session::Global_Library->params().databaseName, db_->serverName());
            QCOMPARE(session::GetEmpresa(), QVariant(3));
        }
    }

    // A connection whose set-up failed is no session: the next DBSyncXE opens the database it names.
    void failedSetUpGivesWayToOtherParameters() {
        DBSyncXE(0, 0, connectionText(db_->credentials().password, QStringLiteral("1.5")).constData());
        QVERIFY2(lastError().contains(QLatin1String("ORA-06502")), qPrintable(lastError()));
        QVERIFY(session::Global_Library->isOpen() && !session::Global_Library->connected());
        SuiteDbFixture other;
        DBSyncXE(0, 0,
                 QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=6\r\n")
                     .arg(other.serverName(), other.credentials().user, other.credentials().password)
                     .toLocal8Bit()
                     .constData());
        QVERIFY2(!LibMensagemErro(), LibMensagemErro());
        QCOMPARE(sessionDatabase(), databaseOf(other));
        QCOMPARE(session::GetEmpresa(), QVariant(6));
        LibExit(); // before `other` goes
    }

    // A company the database does not know is refused; the session keeps its company.
    void unknownCompanyIsRefused() {
        connectModule();
        SetEmpresa(77.0);
        QVERIFY2(lastError().contains(QLatin1String("77")), qPrintable(lastError()));
        QCOMPARE(session::GetEmpresa(), QVariant(3));
    }

    // The window's start-up cannot read the server's date or the session's company: the host gets the
    // database's error, no window stays (modal or not), and no box was shown.
    void startUpFailureReachesTheHost_data() {
        QTest::addColumn<QByteArray>("routine");
        QTest::addColumn<QByteArray>("serverRoutine"); // its signature, and its answer while it answers
        QTest::addColumn<QByteArray>("serverAnswer");
        QTest::addColumn<int>("answered"); // calls answered before the failure
        QTest::addColumn<bool>("modal");
        for (const bool modal : {true, false}) {
            const char* mode = modal ? "modal" : "modeless";
            // The call itself reads the clock once before the window starts.
            QTest::addRow("server date, %s", mode)
                << QByteArray("SYSDATE") << QByteArray("tulko.sysdate() RETURNS timestamp")
                << QByteArray("localtimestamp(0)") << 1 << modal;
            QTest::addRow("company, %s", mode)
                << QByteArray("TULKO_GET_EMPRESA") << QByteArray("tulko.get_empresa() RETURNS numeric")
                << QByteArray("1") << 0 << modal;
        }
    }
    void startUpFailureReachesTheHost() {
        QFETCH(QByteArray, routine);
        QFETCH(QByteArray, serverRoutine);
        QFETCH(QByteArray, serverAnswer);
        QFETCH(int, answered);
        QFETCH(bool, modal);
        connectModule();
        FailingRoutine failing{answered};
        if (db_->engine() == Engine::Server)
            failing.install(*db_, serverRoutine.constData(), serverAnswer.constData());
        else
            failing.install(routine.constData());
        platform::ScriptedDialogs dialogs;
        QObject context;
        bool modalLoopRan = false;
        QTimer::singleShot(0, &context, [&] {
            modalLoopRan = true;
            if (F_ClassificacaoCronologia)
                F_ClassificacaoCronologia->close();
        });
        Ex_F_ClassificacaoCronologia(0, modal ? 1 : 0);
        QVERIFY2(lastError().contains(QLatin1String("ORA-03113")), qPrintable(lastError()));
        QVERIFY(!F_ClassificacaoCronologia);
        if (modal)
            QVERIFY(!modalLoopRan);
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Modeless: no clock comparison; each call gives a window of its own, kept until LibExit.
    void modelessWindowsSkipTheClockCheck() {
        setServerClock(*db_, 3 * 86400);
        connectModule();
        platform::ScriptedDialogs dialogs;
        Ex_F_ClassificacaoCronologia(0, 0x100); // only the low byte counts: modeless
        QVERIFY(!LibMensagemErro());
        QPointer<QWidget> first = F_ClassificacaoCronologia.data();
        Ex_F_ClassificacaoCronologia(0, 0);
        QPointer<QWidget> second = F_ClassificacaoCronologia.data();
        QVERIFY(first && second && first != second);
        QVERIFY(first->isVisible() && second->isVisible());
        QVERIFY(dialogs.messages.isEmpty());
        first->close(); // closing one leaves the other
        QTRY_VERIFY(!first);
        QVERIFY(second && second->isVisible());
        LibExit();
        QVERIFY(!LibMensagemErro());
        QVERIFY(!second);
    }
};

QTEST_MAIN(TestModule)
#include "test_module.moc"
