/*
 * Starts the real host program as a child process and judges it from outside: by its exit code,
 * its output streams, the station log and the files it leaves. runHost builds the child's
 * environment, waits for the end and returns a Run for the test to check. Tests that need a
 * database or a private folder create their own, so the order of the tests does not matter. The
 * engine rows repeat the tests for each database engine, and tests that make sense only for the
 * embedded one skip themselves on the server.
 */
#include "support/engine.h"
#include "support/filemode.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"
#include "support/testserver.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The host program with the shared library, end to end: errors of the module reach the host, which prints
// them and fails; a good run goes through every entry point.
class TestHost : public QObject {
    Q_OBJECT

    struct Run {
        // -1 stands for a crash or a timeout, so neither can pass for an expected 0 or 1.
        int exitCode;
        QString errors;
        QString output;
    };

    // Offscreen, unless told that the host has no display: then the platform is one that needs one.
    // The station log goes to the state folder under temp (see logOf), unless `extra` says otherwise.
    static Run runHost(const QStringList& arguments, const QString& password, const QString& settingsPath,
                       const QString& temp, const QString& workingDirectory = QString(),
                       bool withoutDisplay = false, const QProcessEnvironment& extra = {}) {
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The password is handed over in the environment, not on the command line.
        environment.insert(QStringLiteral("CRONOLOGIA_PASSWORD"), password);
        environment.insert(QStringLiteral("CRONOLOGIA_CONFIG"), settingsPath);
        environment.insert(QStringLiteral("TMPDIR"), temp);
        environment.insert(QStringLiteral("XDG_STATE_HOME"), temp + QStringLiteral("/state"));
        // Inserted after the defaults, so a caller can override them, but before the platform,
        // which only withoutDisplay decides.
        environment.insert(extra);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           withoutDisplay ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        // The child inherits the environment of whoever runs the tests, so both display variables
        // must go. A host that started its window system would then fail, which is how an early
        // answer is told from a late one.
        if (withoutDisplay) {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        host.setProcessEnvironment(environment);
        // An empty name leaves the child in the test's own directory.
        host.setWorkingDirectory(workingDirectory);
        host.start(QStringLiteral(CRONOLOGIA_HOST), arguments);
        // After the time limit the child is killed and waited for, so that no running process is
        // left behind when the QProcess object goes.
        if (!host.waitForFinished(120000)) {
            host.kill();
            host.waitForFinished();
            return {-1, QStringLiteral("timed out"), {}};
        }
        // The exit code means something only after a normal exit; a crash is turned into -1.
        return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
                QString::fromLocal8Bit(host.readAllStandardError()),
                QString::fromLocal8Bit(host.readAllStandardOutput())};
    }

    static QString logFolder(const QString& temp) { return temp + QStringLiteral("/state/plontari"); }
    // A log that cannot be opened reads as an empty string. A test that a text is absent would
    // pass on that, so the callers also look for a line that must be present.
    static QString logOf(const QString& temp) {
        QFile file(logFolder(temp) + QStringLiteral("/cronologia-host.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    // These rows are global to the class: each test runs with its own rows once for every engine
    // row.
    void initTestCase_data() { addEngineRows(); }

    void hostRunsTheModule_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<bool>("databaseExists");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        // The two engines word the same failure differently, so each row carries one text per
        // engine.
        QTest::addColumn<QString>("serverPrinted");
        // clang-format off
        QTest::newRow("wrong password") << QStringList() << false << true << 1 << "DBSyncXE: ORA-01017"
            << R"(password authentication failed for user "ESTACAO")";
        QTest::newRow("missing database") << QStringList() << true << false << 1 << "DBSyncXE:"
            << R"(database "sem_suite" does not exist)";
        QTest::newRow("modal, closed by the operator")
            << QStringList{"--close-after", "300"} << true << true << 0 << "" << "";
        QTest::newRow("modeless, closed by the operator")
            << QStringList{"--modeless", "--close-after", "300"} << true << true << 0 << "" << "";
        // clang-format on
    }
    void hostRunsTheModule() {
        QFETCH(QStringList, extra);
        QFETCH(bool, rightPassword);
        QFETCH(bool, databaseExists);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QFETCH(QString, serverPrinted);
        SuiteDbFixture db;
        const bool server = db.engine() == Engine::Server;
        // The host is started with company 2, and the module refuses a company that the database
        // does not know.
        db.exec("INSERT INTO PARAMETROS (CODIGO_EMPRESA) VALUES (2)");
        ModuleSettingsFile settings(ModuleSettingsFile::iniFor(db));
        QTemporaryDir temp;
        // On the server a database name that was not created, on the embedded engine a path to a
        // file that is not there.
        const QString missing = server ? testserver::serverName(QStringLiteral("sem_suite"))
                                       : db.folder() + QStringLiteral("/missing.db");
        const QString password = rightPassword ? db.credentials().password : QStringLiteral("Wr0ng-Pa55");
        const Run run = runHost(QStringList{"--database", databaseExists ? db.serverName() : missing,
                                            "--user", db.credentials().user, "--company", "2"} +
                                    extra,
                                password, settings.path(), temp.path());
        // The host's own error text goes into the failure report, because a bare exit code would
        // not explain anything.
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errors));
        QVERIFY2(run.errors.contains(server ? serverPrinted : printed), qPrintable(run.errors));
        // The prefix names the module's entry point, so the failure must have come through the
        // library and not from the host's own checks.
        if (exitCode != 0)
            QVERIFY2(run.errors.contains(QLatin1String("DBSyncXE: ")), qPrintable(run.errors));
        // Log lines also go to the standard error on a good run, but they read "cronologia.host:"
        // with a dot; only the hyphenated form counts as an error here.
        if (exitCode == 0)
            QVERIFY2(!run.errors.contains(QLatin1String("cronologia-host:")), qPrintable(run.errors));
        // Holds for the wrong password too: what was typed must not be echoed in an error.
        QVERIFY(!run.errors.contains(password));
        const QString log = logOf(temp.path());
        // The log has to end the session in the way the exit code says, as a plain stop or as a
        // stop with the module's error.
        QVERIFY2(
            log.contains(exitCode == 0
                             ? QLatin1String(" info cronologia.host: stopped\n")
                             : QLatin1String(" warning cronologia.host: stopped on an error: DBSyncXE: ")),
            qPrintable(log));
        QVERIFY(!log.contains(password));
    }

    // The demo's session in the station log, in the user's state folder: its start, its connection and its
    // stop, the same lines on the standard error, no password of the demo's anywhere, the file the owner's
    // alone; QT_LOGGING_RULES turns a category off; a state folder that cannot be had leaves the standard
    // error, and the station runs.
    void demoRunIsLogged_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("stateUsable");
        QTest::addColumn<bool>("connectedLine");
        QTest::newRow("the host's rules") << "qt.qpa.*=false" << true << true;
        // Only the session's category is turned off, so the host's own start and stop lines must
        // still appear.
        QTest::newRow("the session silenced") << "qt.qpa.*=false;cronologia.session=false" << true << false;
        QTest::newRow("no state folder to have") << "qt.qpa.*=false" << false << true;
    }
    void demoRunIsLogged() {
        if (currentEngine() == Engine::Server)
            QSKIP("--demo makes an embedded demo database in its folder");
        QFETCH(QString, rules);
        QFETCH(bool, stateUsable);
        QFETCH(bool, connectedLine);
        QTemporaryDir work;
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        // A plain file takes the place of the state folder, so no folder can be created beneath
        // it. Unlike a permission bit, this also stops a run as root.
        if (!stateUsable) {
            QFile file(work.filePath(QStringLiteral("state")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The same folder serves as temp and as working directory, so the log lands in its state
        // folder and the demo in its demo folder.
        const Run run = runHost(QStringList{"--demo", "--close-after", "300"}, QString(),
                                QStringLiteral("/none"), work.path(), work.path(), false, extra);
        QCOMPARE(run.exitCode, 0);
        // Without a state folder the standard error holds the only copy of the log lines.
        const QString log = stateUsable ? logOf(work.path()) : run.errors;
        QVERIFY2(log.contains(QLatin1String(" info cronologia.host: cronologia-host 1.")), qPrintable(log));
        QVERIFY2(log.contains(QLatin1String(" info cronologia.host: stopped\n")), qPrintable(log));
        // Compared with the expected value, so the line must be there in two rows and absent in
        // the silenced one.
        QCOMPARE(log.contains(QLatin1String(" info cronologia.session: connected to ")), connectedLine);
        const QSettings login(work.filePath(QStringLiteral("demo/credentials")), QSettings::IniFormat);
        const QSettings module(work.filePath(QStringLiteral("demo/cronologia.ini")), QSettings::IniFormat);
        // The secrets are read back from the files that the demo wrote, so the search uses the
        // values of this very run.
        for (const QString& secret : {login.value(QStringLiteral("Demo/Password")).toString(),
                                      module.value(QStringLiteral("Database/RolePassword")).toString()}) {
            // A missing key would read as an empty string, and any text contains that; the length
            // shows that a real secret was found.
            QVERIFY(secret.size() > 20);
            QVERIFY(!log.contains(secret) && !run.errors.contains(secret));
        }
        if (!stateUsable) {
            // The notice must come once, not with every line. There is no log file to compare in
            // this row, so the test ends here.
            QCOMPARE(run.errors.count(QLatin1String("the station log goes to the standard error only")), 1);
            return;
        }
        // Checked in one direction only: the standard error may hold more than the log, but each
        // log line must be there unchanged.
        for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(run.errors.contains(line), qPrintable(line));
        // The mask removes the file type bits and leaves the permissions.
        QCOMPARE(modeOf(logFolder(work.path())) & 0777, mode_t(0700));
        QCOMPARE(modeOf(logFolder(work.path()) + QStringLiteral("/cronologia-host.log")) & 0777,
                 mode_t(0600));
    }

    // Help, version and a bad command line are answered before any window system starts.
    void commandLineNeedsNoDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("errors");
        // clang-format off
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--modeless" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "cronologia-host 1." << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 1 << "" << "bogus";
        QTest::newRow("no user") << QStringList{"--database", "x"} << 1 << "" << "--user";
        // clang-format on
    }
    void commandLineNeedsNoDisplay() {
        if (currentEngine() == Engine::Server)
            QSKIP("The host's command line is answered before any database: the embedded row covers it");
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, errors);
        // The last argument takes the display away, and the settings path leads nowhere; the
        // answer must come without either.
        const Run run = runHost(arguments, QStringLiteral("p"), QStringLiteral("/none"), QDir::tempPath(),
                                QString(), true);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errors));
        QVERIFY2(run.output.contains(output), qPrintable(run.output));
        QVERIFY2(run.errors.contains(errors), qPrintable(run.errors));
    }

    // The demo's folder holds the password hashes, the role password and the login: its owner's alone,
    // whether the host makes it or finds it open to others; a link or a file in its place is refused.
    void demoFolderIsPrivate_data() {
        QTest::addColumn<QString>("before"); // what stands at ./demo before the run
        QTest::addColumn<int>("exitCode");
        QTest::newRow("nothing") << "" << 0;
        QTest::newRow("folder open to others") << "open folder" << 0;
        // Refused even though the link leads to an ordinary folder.
        QTest::newRow("link to a folder") << "link" << 1;
        QTest::newRow("file") << "file" << 1;
    }
    void demoFolderIsPrivate() {
        if (currentEngine() == Engine::Server)
            QSKIP("--demo makes an embedded demo database in its folder");
        QFETCH(QString, before);
        QFETCH(int, exitCode);
        // The child inherits this mask, under which new folders would get at most 0755 and new
        // files 0644. The private modes checked below therefore have to come from the host itself.
        const mode_t umask = ::umask(022);
        // The guard puts the old mask back even when a failed check leaves the test early.
        const auto restore = qScopeGuard([umask] { ::umask(umask); });
        QTemporaryDir work;
        const QString demo = work.filePath(QStringLiteral("demo"));
        if (before == QLatin1String("open folder")) {
            QVERIFY(QDir().mkdir(demo));
            // Qt writes permissions as hex digits for owner, user, group and others, so 0x7755 is
            // mode 0755. The run must tighten it to 0700.
            QVERIFY(QFile::setPermissions(demo, QFile::Permissions(0x7755)));
        } else if (before == QLatin1String("link")) {
            QVERIFY(QDir().mkdir(work.filePath(QStringLiteral("elsewhere"))));
            QVERIFY(QFile::link(work.filePath(QStringLiteral("elsewhere")), demo));
        } else if (before == QLatin1String("file")) {
            QFile file(demo);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const Run run = runHost(QStringList{"--demo", "--close-after", "300"}, QString(),
                                QStringLiteral("/none"), work.path(), work.path());
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errors));
        if (exitCode != 0) {
            // The message has to name the path that was refused, so the operator can find it.
            QVERIFY2(run.errors.contains(demo), qPrintable(run.errors));
            // For the link this shows that nothing was written through it into the folder behind.
            QVERIFY(!QFile::exists(work.filePath(QStringLiteral("elsewhere/cronologia.db"))));
            return;
        }
        // Expected of the folder the host made and of the one it found open.
        QCOMPARE(modeOf(demo) & 0777, mode_t(0700));
        for (const char* file : {"cronologia.db", "cronologia.ini", "credentials"})
            QCOMPARE(modeOf(demo + QLatin1Char('/') + QLatin1String(file)) & 0777, mode_t(0600));
    }

    void hostRefusesABadCommandLine() {
        if (currentEngine() == Engine::Server)
            QSKIP("The host's command line is answered before any database: the embedded row covers it");
        // The same command line as the "no user" row, but here with a usable platform: the refusal
        // must not depend on a missing display.
        const Run run = runHost(QStringList{"--database", "x"}, QStringLiteral("p"), QStringLiteral("/none"),
                                QDir::tempPath());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QLatin1String("--user")), qPrintable(run.errors));
    }
};

// The windows belong to the child process, so the test itself needs no window system.
QTEST_GUILESS_MAIN(TestHost)
#include "test_host.moc"
