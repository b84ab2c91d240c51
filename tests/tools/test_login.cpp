/*
 * Tests the login loop, the login box and the options that feed them. ScriptedLogin stands in for
 * the operator where logIn() drives the box, while keyboardOnly() sends key events to a real one.
 * The tests that need a database build an embedded SuiteDbFixture and a ModuleSettingsFile for it
 * before loading the module. Each test skips its server row. Tests that read or save host settings
 * first point XDG_CONFIG_HOME at a temporary folder, which keeps the user's own file out of it.
 */
#include "hostoptions.h"
#include "hostsettings.h"
#include "login.h"
#include "logindialog.h"
#include "modulelibrary.h"
#include "stationlog.h"
#include "support/engine.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A login box answered by a script: each answer a password (the user and company as prefilled), or
// nothing to quit; it keeps the message each try showed.
class ScriptedLogin : public LoginDialog {
public:
    // The box takes user, company and database here, so the options must be filled in before it is
    // made.
    ScriptedLogin(const HostOptions& options, QList<std::optional<QString>> answers)
        : LoginDialog(options.user, options.company, options.database), answers_(std::move(answers)) {}

    // Stands in for the modal loop: no window opens, and each call is one try that first records
    // what the operator would have seen.
    int exec() override {
        const auto* message = findChild<QLabel*>(QStringLiteral("lblMensagem"));
        // isHidden() rather than isVisible(), because a child of a box that was never shown is not
        // visible, whatever its own state.
        shown << (message->isHidden() ? QString() : message->text());
        // A script that has run out quits as well, so a loop that asks once too often ends instead
        // of running on. An empty answer stays in the list.
        if (answers_.isEmpty() || !answers_.first())
            return Rejected;
        findChild<QLineEdit*>(QStringLiteral("edtSenha"))->setText(*answers_.takeFirst());
        return Accepted;
    }

    // One entry for each call of exec(), empty when the message was hidden, so its size is the
    // number of tries.
    QStringList shown;

private:
    QList<std::optional<QString>> answers_;
};

} // namespace

// The operator's login: keyboard-only, a refusal shown in the box and another try, the user remembered and
// the password nowhere but in the connection.
class TestLogin : public QObject {
    Q_OBJECT

private slots:
    // Rows added for initTestCase are global: Qt Test runs each test function once per row, hence
    // the engine check at the head of each test.
    void initTestCase_data() { addEngineRows(); }

    void wrongThenRightPassword() {
        // The module is made once a process and cannot start again after LibExit.
        if (currentEngine() == Engine::Server)
            QSKIP("The module runs once a process: the embedded row drives the login's loop");
        SuiteDbFixture db;
        db.exec(QStringLiteral("INSERT INTO PARAMETROS (CODIGO_EMPRESA) VALUES (1)"));
        ModuleSettingsFile settings(ModuleSettingsFile::iniFor(db));
        QTemporaryDir config;
        // Set before the login, which saves the user's name; loadHostSettings() below reads it
        // back from the same folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        HostOptions options;
        options.database = db.serverName();
        options.user = db.credentials().user;
        options.login = true;
        ModuleLibrary module(QStringLiteral(CRONOLOGIA_MODULE));
        // The first answer is wrong and the second right, so logIn() has to call exec() twice and
        // end with success.
        ScriptedLogin dialog(options, {QStringLiteral("errada"), db.credentials().password});
        QTemporaryDir logFolder;
        auto log = std::make_unique<StationLog>(logFolder.path());
        log->install();

        const bool loggedIn = logIn(module, options, dialog);
        // The log object goes before its file is read. This and the reset of the filter rules come
        // ahead of the first check, because a failed check returns from the function at once and
        // would skip them.
        log.reset();
        QLoggingCategory::setFilterRules(QString());
        QVERIFY2(loggedIn, qPrintable(dialog.shown.join(u'|')));
        // The first try shows no message; the second shows the refusal of the first.
        QCOMPARE(dialog.shown.size(), 2);
        QVERIFY(dialog.shown[0].isEmpty());
        // ORA-01017 is the code for a wrong user name or password.
        QVERIFY2(dialog.shown[1].contains(QLatin1String("ORA-01017")), qPrintable(dialog.shown[1]));
        // The password must not linger in the options once the login is done.
        QVERIFY(options.password.isEmpty());
        QCOMPARE(loadHostSettings().lastUser, db.credentials().user);
        QFile saved(userHostSettingsPath());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // Neither the right password nor the mistyped one may reach the settings file, as a wrong
        // try is often close to the real password.
        QVERIFY(!text.contains(db.credentials().password.toUtf8()) && !text.contains("errada"));
        // The mask keeps the read bits of group and others; comparing with an empty set demands
        // that both are off.
        QCOMPARE(saved.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // The refusal and the session in the station log, neither password.
        QFile logFile(logFolder.filePath(QStringLiteral("cronologia-host.log")));
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(logFile.readAll());
        QVERIFY2(logged.contains(QStringLiteral(" warning cronologia.host: login of %1 refused: ORA-01017")
                                     .arg(db.credentials().user)),
                 qPrintable(logged));
        QVERIFY2(logged.contains(QLatin1String(" info cronologia.session: connected to ")),
                 qPrintable(logged));
        QVERIFY(!logged.contains(db.credentials().password) && !logged.contains(QLatin1String("errada")));
        // Called while the fixture and its settings file still exist, since locals declared
        // earlier are destroyed later.
        module.libExit();
    }

    void quitting() {
        if (currentEngine() == Engine::Server)
            QSKIP("Quitting asks no database: the embedded row covers it");
        SuiteDbFixture db;
        ModuleSettingsFile settings(ModuleSettingsFile::iniFor(db));
        HostOptions options;
        options.database = db.serverName();
        options.login = true;
        ModuleLibrary module(QStringLiteral(CRONOLOGIA_MODULE));
        ScriptedLogin dialog(options, {std::nullopt});
        QVERIFY(!logIn(module, options, dialog));
        // Exactly one entry, and an empty one: quitting shows no error and brings no second try.
        QCOMPARE(dialog.shown, QStringList{QString()});
    }

    // Enter logs in from the password the operator types after the prefilled user; Esc quits.
    void keyboardOnly_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    void keyboardOnly() {
        if (currentEngine() == Engine::Server)
            QSKIP("The box asks no database: the embedded row covers it");
        QFETCH(int, key);
        QFETCH(int, result);
        LoginDialog dialog(QStringLiteral("OPERADOR"), 3, QStringLiteral("suite.db"));
        dialog.show();
        // Qt gives a widget the focus only in an active window, so the focus check has to wait for
        // this.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The user is prefilled, so typing must start in the password field without a Tab or a
        // click.
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("segredo"));
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        QCOMPARE(dialog.user(), QStringLiteral("OPERADOR"));
        // The text stays readable after Esc too, so a caller must go by result() and not by
        // whether a password is there.
        QCOMPARE(dialog.password(), QStringLiteral("segredo"));
        QCOMPARE(dialog.company(), 3);
    }

    // Without a password in the environment the operator logs in, to the database and company of the user's
    // settings file (over the system's) unless the command line names them; with one, a script's run.
    void settingsFilesFeedTheLogin() {
        if (currentEngine() == Engine::Server)
            QSKIP("The settings ask no database: the embedded row covers them");
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        // Opening a file for writing does not create its folder.
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("plontari"))));
        QFile file(config.filePath(QStringLiteral("plontari/cronologia-host.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Station]\nDatabase=db01.plant:5432/suite\nCompany=7\nUser=ANA\n");
        // Closing flushes the text, so the parser below finds it in the file.
        file.close();
        const QByteArray password = qgetenv("CRONOLOGIA_PASSWORD");
        // qgetenv() returns an empty array both for an unset variable and for an empty one; the
        // flag keeps the two apart for the restoring at the end.
        const bool hadPassword = qEnvironmentVariableIsSet("CRONOLOGIA_PASSWORD");
        qunsetenv("CRONOLOGIA_PASSWORD");

        HostOptions options = parseHostOptions({QStringLiteral("cronologia-host")});
        // With no password in the environment, login is asked for, and the database, company and
        // user all come from the file.
        QVERIFY(options.login);
        QCOMPARE(options.database, QStringLiteral("db01.plant:5432/suite"));
        QCOMPARE(options.company, 7);
        QCOMPARE(options.user, QStringLiteral("ANA"));
        options =
            parseHostOptions({QStringLiteral("cronologia-host"), QStringLiteral("--database"),
                              QStringLiteral("other"), QStringLiteral("--company"), QStringLiteral("2")});
        // The file still says db01.plant and 7; the command line's "other" and 2 win.
        QCOMPARE(options.database, QStringLiteral("other"));
        QCOMPARE(options.company, 2);
        qputenv("CRONOLOGIA_PASSWORD", "p");
        options = parseHostOptions({QStringLiteral("cronologia-host"), QStringLiteral("--database"),
                                    QStringLiteral("x"), QStringLiteral("--user"), QStringLiteral("u")});
        // A password in the environment means that nobody is there to ask, so no login box is
        // wanted and the password goes straight into the options.
        QVERIFY(!options.login);
        QCOMPARE(options.password, QStringLiteral("p"));

        if (hadPassword)
            qputenv("CRONOLOGIA_PASSWORD", password);
        else
            qunsetenv("CRONOLOGIA_PASSWORD");
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
