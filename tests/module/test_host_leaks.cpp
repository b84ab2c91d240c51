#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The library's whole life in the real host program under LeakSanitizer: loaded with dlopen, connected,
// the station opened and closed (or the login refused), LibExit, unloaded. Whatever the library allocates
// must be gone when the process ends; only the one-time allocations of Qt and fontconfig listed in
// tests/lsan.supp may stay.
class TestHostLeaks : public QObject {
    Q_OBJECT

private slots:
    void lifecycleLeaksNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("rightPassword"); // for the runs that are not the demo's
        QTest::addColumn<int>("exitCode");
        QTest::newRow("demo, modal station") << QStringList{"--demo", "--close-after", "1500"} << true << 0;
        QTest::newRow("demo, modeless station")
            << QStringList{"--demo", "--modeless", "--close-after", "1500"} << true << 0;
        QTest::newRow("login refused") << QStringList() << false << 1;
    }
    void lifecycleLeaksNothing() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, rightPassword);
        QFETCH(int, exitCode);
        SuiteDbFixture db;
        ModuleSettingsFile settings(ModuleSettingsFile::rolePasswordIni(db.credentials().rolePassword));
        QTemporaryDir work; // the demo folder and the station's work directory go here
        QVERIFY(work.isValid());
        if (arguments.isEmpty())
            arguments = QStringList{"--database", db.path(), "--user", db.credentials().user};

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
        environment.insert(
            QStringLiteral("LSAN_OPTIONS"),
            QStringLiteral("suppressions=%1:print_suppressions=0").arg(CRONOLOGIA_LSAN_SUPPRESSIONS));
        environment.insert(QStringLiteral("CRONOLOGIA_PASSWORD"),
                           rightPassword ? db.credentials().password : QStringLiteral("Wr0ng-Pa55"));
        environment.insert(QStringLiteral("CRONOLOGIA_CONFIG"), settings.path());
        environment.insert(QStringLiteral("TMPDIR"), work.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess host;
        host.setProcessEnvironment(environment);
        host.setWorkingDirectory(work.path());
        host.start(QStringLiteral(CRONOLOGIA_HOST), arguments);
        if (!host.waitForFinished(180000)) {
            host.kill();
            host.waitForFinished();
            QFAIL("the host did not end");
        }
        const QString errors = QString::fromLocal8Bit(host.readAllStandardError());
        QVERIFY2(!errors.contains(QLatin1String("Sanitizer")), qPrintable(errors));
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == exitCode,
                 qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(TestHostLeaks)
#include "test_host_leaks.moc"
