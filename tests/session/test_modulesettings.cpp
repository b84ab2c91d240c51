#include "platform/error.h"
#include "session/modulesettings.h"
#include "support/sessionfixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using session::ModuleSettings;

// Puts what a case needs at the settings path, or points the path elsewhere.
using Place = std::function<void(QString& path)>;
Q_DECLARE_METATYPE(Place)

// The module's settings file holds the role password: owner-only, and a password that can go into the
// role statement's text.
class TestModuleSettings : public QObject {
    Q_OBJECT

    static QString errorOf(const std::function<void()>& work) {
        try {
            work();
        } catch (const platform::Error& e) {
            return e.message();
        }
        return {};
    }

private slots:
    void readsDriverAndPassword() {
        ModuleSettingsFile file("[Database]\nDriver=QOCI\nRolePassword=ABC123XYZ\n");
        QCOMPARE(ModuleSettings::defaultPath(), file.path());
        const ModuleSettings settings = ModuleSettings::load();
        QCOMPARE(settings.driver, QStringLiteral("QOCI"));
        QCOMPARE(settings.rolePassword, QStringLiteral("ABC123XYZ"));
    }

    // The file as the README writes it, or as an editor may save it: comments after the values, blanks
    // around them, any letter case in the names, CR LF line ends, a UTF-8 byte order mark.
    void readsTheDocumentedLayout() {
        ModuleSettingsFile file("\xEF\xBB\xBF; module settings\r\n[database]\r\n"
                                "Driver=QODBC            ; QSQLITE, QOCI or QODBC\r\n"
                                "# the role\r\nrolepassword = \"ABC123\" ; capitals and digits\r\n");
        const ModuleSettings settings = ModuleSettings::load();
        QCOMPARE(settings.driver, QStringLiteral("QODBC"));
        QCOMPARE(settings.rolePassword, QStringLiteral("ABC123"));
    }

    // What is not a regular file is refused at once, without being opened for reading: a FIFO with no
    // writer would otherwise keep the module waiting for good.
    void refusesWhatIsNotARegularFile_data() {
        QTest::addColumn<Place>("place");
        QTest::newRow("FIFO") << Place(
            [](QString& path) { QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); });
        QTest::newRow("folder") << Place([](QString& path) { QVERIFY(QDir().mkdir(path)); });
        QTest::newRow("device") << Place([](QString& path) { path = QStringLiteral("/dev/null"); });
    }
    void refusesWhatIsNotARegularFile() {
        QFETCH(Place, place);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("cronologia.ini"));
        place(path);
        const QString message = errorOf([&] { ModuleSettings::load(path); });
        QVERIFY2(message.contains(QStringLiteral("não é um arquivo comum")) && message.contains(path),
                 qPrintable(message));
        QCOMPARE(ModuleSettings::configuredDriver(path), QStringLiteral("QSQLITE"));
    }

    // A settings file is a few lines; a huge one is refused rather than read into memory.
    void refusesAHugeFile() {
        ModuleSettingsFile file("[Database]\nRolePassword=ABC\n" + QByteArray(100 * 1024, ';'));
        const QString message = errorOf([] { ModuleSettings::load(); });
        QVERIFY2(message.contains(QLatin1String("grande demais")), qPrintable(message));
    }

    void driverDefaultsToTheEmbeddedDatabase() {
        ModuleSettingsFile file("[Database]\nRolePassword=K7Q2M9X4B8N1V5C3Z6L0P2R8T4W7Y\n");
        QCOMPARE(ModuleSettings::load().driver, QStringLiteral("QSQLITE"));
    }

    void defaultPathFollowsXdg() {
        const QByteArray config = qgetenv("CRONOLOGIA_CONFIG");
        const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
        qunsetenv("CRONOLOGIA_CONFIG");
        qputenv("XDG_CONFIG_HOME", "/somewhere/config");
        const QString path = ModuleSettings::defaultPath();
        qputenv("XDG_CONFIG_HOME", xdg);
        if (!config.isEmpty())
            qputenv("CRONOLOGIA_CONFIG", config);
        QCOMPARE(path, QStringLiteral("/somewhere/config/plontari/cronologia.ini"));
    }

    // A file others can read or write is refused, whatever it holds.
    void refusesFilesOpenToOthers_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("group read") << 0640;
        QTest::newRow("others read") << 0604;
        QTest::newRow("group write") << 0620;
        QTest::newRow("others write") << 0602;
        QTest::newRow("all") << 0666;
    }
    void refusesFilesOpenToOthers() {
        QFETCH(int, mode);
        ModuleSettingsFile file(ModuleSettingsFile::rolePasswordIni(QStringLiteral("SECRET1")), mode);
        const QString message = errorOf([] { ModuleSettings::load(); });
        QVERIFY2(message.contains(QLatin1String("chmod 600")), qPrintable(message));
        QVERIFY(!message.contains(QLatin1String("SECRET1")));
    }

    // The password enters the role statement's text: only capital letters and digits, and an error that
    // never repeats it.
    void refusesPasswordsThatCouldChangeTheStatement_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("secret");
        QTest::newRow("lower case") << QByteArray("RolePassword=abcDEF1") << "abcDEF1";
        QTest::newRow("quote") << QByteArray("RolePassword=\"ABC') OR ('1\"") << "ABC'";
        QTest::newRow("statement") << QByteArray("RolePassword=\"ABC; DROP ROLE X\"") << "DROP";
        QTest::newRow("blank inside") << QByteArray("RolePassword=ABC DEF") << "ABC DEF";
        QTest::newRow("comma") << QByteArray("RolePassword=ABC,DEF") << "ABC";
        QTest::newRow("accented capital") << QByteArray("RolePassword=ABCÇ1") << "ABCÇ1";
        QTest::newRow("empty") << QByteArray("RolePassword=") << "";
        QTest::newRow("missing") << QByteArray("Driver=QSQLITE") << "";
    }
    void refusesPasswordsThatCouldChangeTheStatement() {
        QFETCH(QByteArray, line);
        QFETCH(QString, secret);
        ModuleSettingsFile file("[Database]\n" + line + "\n");
        const QString message = errorOf([] { ModuleSettings::load(); });
        QVERIFY2(message.contains(QLatin1String("RolePassword")) || message.contains(QLatin1String("senha")),
                 qPrintable(message));
        if (!secret.isEmpty())
            QVERIFY2(!message.contains(secret), qPrintable(message));
    }

    void refusesUnknownDriversAndMissingFiles() {
        {
            ModuleSettingsFile file("[Database]\nDriver=QMYSQL\nRolePassword=ABC\n");
            QVERIFY(errorOf([] { ModuleSettings::load(); }).contains(QLatin1String("QMYSQL")));
        }
        ModuleSettingsFile file("");
        QFile::remove(file.path());
        QVERIFY(errorOf([] { ModuleSettings::load(); }).contains(file.path()));
    }
};

QTEST_GUILESS_MAIN(TestModuleSettings)
#include "test_modulesettings.moc"
