#include "platform/error.h"
#include "session/modulesettings.h"
#include "support/sessionfixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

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

    // The server's TLS: libpq's mode and the root certificate, read as given.
    void readsTheServerTls() {
        QTemporaryDir dir;
        const QString certificate = dir.filePath(QStringLiteral("ca da planta.crt"));
        QVERIFY(QFile(certificate).open(QIODevice::WriteOnly));
        ModuleSettingsFile file(QStringLiteral("[Database]\nDriver=QPSQL\nRolePassword=ABC\n"
                                               "sslmode=verify-full ; the plant's CA\nSslRootCert=\"%1\"\n")
                                    .arg(certificate)
                                    .toUtf8());
        const ModuleSettings settings = ModuleSettings::load();
        QCOMPARE(settings.sslMode, QStringLiteral("verify-full"));
        QCOMPARE(settings.sslRootCert, certificate);
    }

    // A mode libpq does not know, or a root certificate libpq would not find or could not be given, is
    // refused with the key's name; a mode, with the ones to use. %1 is a folder of the test's.
    void refusesBadServerTls_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QStringList>("says");
        const QStringList modeNamed{QStringLiteral("SslMode"),
                                    QStringLiteral("disable, allow, prefer, require, "
                                                   "verify-ca ou verify-full")};
        QTest::newRow("mode in capitals") << "SslMode=REQUIRE" << (modeNamed + QStringList{"\"REQUIRE\""});
        QTest::newRow("mode unknown") << "SslMode=on" << modeNamed;
        QTest::newRow("mode with a keyword") << "SslMode=\"require host=elsewhere\"" << modeNamed;
        QTest::newRow("certificate missing")
            << "SslRootCert=%1/missing.crt" << QStringList{"SslRootCert", "não existe", "missing.crt"};
        QTest::newRow("certificate a folder")
            << "SslRootCert=%1" << QStringList{"SslRootCert", "arquivo comum"};
        QTest::newRow("certificate relative")
            << "SslRootCert=certs/ca.crt" << QStringList{"SslRootCert", "caminho absoluto"};
        QTest::newRow("certificate with a semicolon")
            << "SslRootCert=\"%1/a;b.crt\"" << QStringList{"SslRootCert", "\";\""};
        if (::geteuid() != 0) // root reads any file
            QTest::newRow("certificate unreadable")
                << "SslRootCert=%1/locked.crt" << QStringList{"SslRootCert", "não pode ser lido"};
    }
    void refusesBadServerTls() {
        QFETCH(QString, lines);
        QFETCH(QStringList, says);
        QTemporaryDir dir;
        for (const char* name : {"a;b.crt", "locked.crt"})
            QVERIFY(QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly));
        QFile::setPermissions(dir.filePath(QStringLiteral("locked.crt")), QFile::WriteOwner);
        ModuleSettingsFile file("[Database]\nDriver=QPSQL\nRolePassword=ABC\n" +
                                lines.replace(QLatin1String("%1"), dir.path()).toUtf8() + "\n");
        const QString message = errorOf([] { ModuleSettings::load(); });
        for (const QString& part : says)
            QVERIFY2(message.contains(part), qPrintable(message));
    }

    // The other drivers have no use for either key: whatever they hold does not stop the station.
    void serverTlsIsNoneOfTheOtherDriversBusiness() {
        ModuleSettingsFile file("[Database]\nDriver=QSQLITE\nRolePassword=ABC\nSslMode=on\n"
                                "SslRootCert=/nowhere/ca.crt\n");
        QCOMPARE(ModuleSettings::load().driver, QStringLiteral("QSQLITE"));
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
