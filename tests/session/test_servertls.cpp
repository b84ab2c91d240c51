#include "platform/error.h"
#include "session/globallibrary.h"
#include "session/servertls.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"
#include "support/testserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <libpq-fe.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>

using session::ModuleSettings;

namespace {

// What libpq reads from connect options as Qt's driver hands them over (every ";" a blank): each keyword
// given, with its value. Empty when libpq refuses the text.
QMap<QString, QString> asLibpqReadsThem(QString options) {
    options.replace(u';', u' ');
    char* error = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(options.toUtf8().constData(), &error);
    PQfreemem(error);
    QMap<QString, QString> given;
    for (PQconninfoOption* option = parsed; option && option->keyword; ++option)
        if (option->val)
            given.insert(QString::fromUtf8(option->keyword), QString::fromUtf8(option->val));
    PQconninfoFree(parsed);
    return given;
}

// The message of what `work` threw; empty when it threw nothing. (Qt Test ends the whole run on an
// exception a test lets through.)
QString errorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const platform::Error& e) {
        return e.message().isEmpty() ? QStringLiteral("(an error without a message)") : e.message();
    }
    return {};
}

QString databaseOf(const SuiteDbFixture& db) {
    return db.serverName().section(u'/', -1);
}

// The certificate the test server presents, as its folder keeps a copy of it.
QString serverCertificate() {
    return QDir(qEnvironmentVariable("CRONOLOGIA_TEST_SERVER")).filePath(QStringLiteral("server.crt"));
}

// A certificate authority of nobody's, for the same name: a server certificate never chains to it.
QString otherCertificate(const QTemporaryDir& dir) {
    const QString certificate = dir.filePath(QStringLiteral("other-ca.crt"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
                   dir.filePath(QStringLiteral("other-ca.key")), QStringLiteral("-out"), certificate});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        qWarning("openssl: %s", openssl.readAllStandardError().constData());
    return certificate;
}

// The station's session on `serverName` with the test login, made as the module makes it from the settings
// file CRONOLOGIA_CONFIG names (the caller keeps it while the session lives).
std::unique_ptr<session::TGlobal_Library> stationOn(const QString& serverName) {
    const suitedb::Credentials credentials = SuiteDbFixture::testCredentials();
    auto library = std::make_unique<session::TGlobal_Library>();
    library->params().databaseName = serverName;
    library->params().userName = credentials.user;
    library->params().password = credentials.password;
    library->setParam(QLatin1String(session::kDefaultCompanyParam), QStringLiteral("1"));
    return library;
}

// The fixture's database at `host` on the test server's port.
QString serverNameAt(const SuiteDbFixture& db, const QString& host) {
    return QStringLiteral("%1:%2/%3").arg(host).arg(testserver::address().port).arg(databaseOf(db));
}

QByteArray serverIni(const QString& tlsLines) {
    return ModuleSettingsFile::rolePasswordIni(SuiteDbFixture::testCredentials().rolePassword,
                                               QStringLiteral("QPSQL")) +
           tlsLines.toUtf8();
}

// Whether the station's session travels in TLS, as the server sees it. The session has taken the suite's
// role, which may not read the statistics of its own login's backend: the fixture's superuser reads them.
bool usesTls(const SuiteDbFixture& db, const QSqlDatabase& session) {
    QSqlQuery q(session);
    if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
        return false;
    return db.scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = %1").arg(q.value(0).toInt()))
        .toBool();
}

// A server on a loopback port that has no TLS: it answers each of the client's 8-byte requests to encrypt
// (TLS, or GSS) with "N", as such a server does, keeps all the client sends, and hangs up on the message
// after them (the login). Its own thread answers while the driver's connect blocks this one.
class PlainServer {
public:
    PlainServer() : thread_([this] { serve(); }) { port_ = portFuture_.get(); }
    ~PlainServer() {
        if (thread_.joinable())
            thread_.join();
    }
    PlainServer(const PlainServer&) = delete;
    PlainServer& operator=(const PlainServer&) = delete;

    quint16 port() const { return port_; }
    // After the client is gone.
    QByteArray received() {
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

    static bool isEncryptionRequest(const QByteArray& message) {
        constexpr quint32 kSslRequest = 80877103;
        constexpr quint32 kGssEncRequest = 80877104;
        if (message.size() != 8 || qFromBigEndian<quint32>(message.constData()) != 8)
            return false;
        const quint32 code = qFromBigEndian<quint32>(message.constData() + 4);
        return code == kSslRequest || code == kGssEncRequest;
    }

private:
    void serve() {
        QTcpServer server;
        const bool listening = server.listen(QHostAddress::LocalHost);
        portPromise_.set_value(listening ? server.serverPort() : 0);
        if (!listening || !server.waitForNewConnection(15000))
            return;
        const std::unique_ptr<QTcpSocket> client(server.nextPendingConnection());
        QByteArray pending;
        while (client->waitForReadyRead(15000)) {
            const QByteArray bytes = client->readAll();
            received_ += bytes;
            pending += bytes;
            while (pending.size() >= 8 && isEncryptionRequest(pending.left(8))) {
                pending.remove(0, 8);
                client->write("N");
                client->waitForBytesWritten(5000);
            }
            // Any other message, once whole (its length comes first), is the login.
            if (pending.size() >= 4 && pending.size() >= qFromBigEndian<qint32>(pending.constData())) {
                client->disconnectFromHost();
                return;
            }
        }
    }

    std::promise<quint16> portPromise_;
    std::future<quint16> portFuture_ = portPromise_.get_future();
    QByteArray received_;
    quint16 port_ = 0;
    std::thread thread_;
};

} // namespace

// TLS between the station and the server engine: which sslmode a connection gets, how the settings reach
// the driver, and the connections themselves on the test server (which runs with TLS on).
class TestServerTls : public QObject {
    Q_OBJECT

private slots:
    // Unless the settings name a mode, only this machine's server may be reached without TLS; elsewhere
    // the server's certificate is checked against the settings' root certificate when there is one.
    void choosesTheSslMode_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("sslMode"); // of the settings; empty when not given
        QTest::addColumn<bool>("rootCert");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("localhost") << "localhost" << "" << false << "prefer";
        QTest::newRow("localhost, capitals") << "LocalHost" << "" << false << "prefer";
        QTest::newRow("localhost, root certificate") << "localhost" << "" << true << "prefer";
        QTest::newRow("127.0.0.1") << "127.0.0.1" << "" << false << "prefer";
        QTest::newRow("127.45.3.200") << "127.45.3.200" << "" << false << "prefer";
        QTest::newRow("::1") << "::1" << "" << false << "prefer";
        QTest::newRow("::1 written out") << "0:0:0:0:0:0:0:1" << "" << false << "prefer";
        QTest::newRow("socket folder") << "/run/postgresql" << "" << false << "prefer";
        QTest::newRow("remote name") << "db01.frigorifico" << "" << false << "require";
        QTest::newRow("remote name, root certificate") << "db01.frigorifico" << "" << true << "verify-full";
        QTest::newRow("remote IPv4") << "10.0.0.7" << "" << false << "require";
        QTest::newRow("remote IPv4, root certificate") << "10.0.0.7" << "" << true << "verify-full";
        QTest::newRow("remote IPv6") << "2001:db8::7" << "" << false << "require";
        QTest::newRow("IPv6 unspecified") << "::" << "" << false << "require";
        QTest::newRow("IPv4 in IPv6") << "::ffff:127.0.0.1" << "" << false << "require";
        QTest::newRow("128.0.0.1") << "128.0.0.1" << "" << false << "require";
        QTest::newRow("0.0.0.0") << "0.0.0.0" << "" << false << "require";
        // The resolver reads these as this machine, or looks them up as names: the strict rule holds.
        QTest::newRow("short form") << "127.1" << "" << false << "require";
        QTest::newRow("octal form") << "0177.0.0.1" << "" << false << "require";
        QTest::newRow("leading zero") << "127.0.0.01" << "" << false << "require";
        QTest::newRow("name under localhost") << "localhost.frigorifico" << "" << false << "require";
        QTest::newRow("name that looks local") << "127.0.0.1.frigorifico" << "" << false << "require";
        QTest::newRow("explicit disable, remote") << "db01.frigorifico" << "disable" << false << "disable";
        QTest::newRow("explicit prefer, remote") << "10.0.0.7" << "prefer" << true << "prefer";
        QTest::newRow("explicit verify-ca, remote") << "db01.frigorifico" << "verify-ca" << true << "verify-ca";
        QTest::newRow("explicit require, local") << "localhost" << "require" << false << "require";
        QTest::newRow("explicit verify-full, local") << "::1" << "verify-full" << true << "verify-full";
        // clang-format on
    }
    void choosesTheSslMode() {
        QFETCH(QString, host);
        QFETCH(QString, sslMode);
        QFETCH(bool, rootCert);
        ModuleSettings settings{QStringLiteral("QPSQL"), QStringLiteral("ABC")};
        settings.sslMode = sslMode;
        settings.sslRootCert = rootCert ? QStringLiteral("/etc/frigorifico/ca.crt") : QString();
        QTEST(session::serverSslMode(host, settings), "expected");
    }

    // Whatever the path, libpq reads back exactly the mode and the path, and nothing else: a quote or a
    // backslash cannot end the value early and add a keyword of its own.
    void optionsReachLibpqAsGiven_data() {
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("rootCert");
        // clang-format off
        QTest::newRow("plain path") << "verify-full" << "/etc/frigorifico/ca.crt";
        QTest::newRow("no root certificate") << "" << "";
        QTest::newRow("blanks") << "verify-ca" << "/etc/certificados da planta/ca 1.crt";
        QTest::newRow("quote, backslash") << "verify-full" << R"(/srv/d'água\ca\\.crt)";
        QTest::newRow("quote that would add a keyword") << "verify-full" << "/tmp/a' host='elsewhere";
        QTest::newRow("backslash at the end") << "verify-full" << R"(/tmp/ca\)";
        QTest::newRow("unchecked mode with a keyword") << "require host=elsewhere" << "";
        // clang-format on
    }
    void optionsReachLibpqAsGiven() {
        QFETCH(QString, sslMode);
        QFETCH(QString, rootCert);
        ModuleSettings settings{QStringLiteral("QPSQL"), QStringLiteral("ABC")};
        settings.sslMode = sslMode;
        settings.sslRootCert = rootCert;
        const QString host = QStringLiteral("db01.frigorifico");
        QMap<QString, QString> expected{{QStringLiteral("sslmode"), session::serverSslMode(host, settings)}};
        if (!rootCert.isEmpty())
            expected.insert(QStringLiteral("sslrootcert"), rootCert);
        QCOMPARE(asLibpqReadsThem(session::serverTlsOptions(host, settings)), expected);
    }

    // A ";" would reach libpq as a blank, a NUL would cut the text short: no such path goes out.
    void refusesPathsTheOptionsCannotCarry_data() {
        QTest::addColumn<QString>("rootCert");
        QTest::newRow("semicolon") << "/tmp/a;b.crt";
        QTest::newRow("line feed") << "/tmp/a\nsslmode=disable";
        QTest::newRow("NUL") << QStringLiteral("/tmp/a") + QChar(0) + QStringLiteral("b");
    }
    void refusesPathsTheOptionsCannotCarry() {
        QFETCH(QString, rootCert);
        ModuleSettings settings{QStringLiteral("QPSQL"), QStringLiteral("ABC")};
        settings.sslRootCert = rootCert;
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 session::serverTlsOptions(QStringLiteral("db01.frigorifico"), settings));
    }

    // The station's own session travels in TLS by default on the test server, and with the server's
    // certificate checked against the settings' root certificate, by the name the certificate holds or by
    // its address; a mode the settings name is used as given. A session made anew keeps the settings.
    void sessionUsesTheSettingsTls_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("tlsLines"); // %1: the server's certificate
        QTest::addColumn<bool>("tls");
        // clang-format off
        QTest::newRow("default") << "127.0.0.1" << "" << true;
        QTest::newRow("verify-full by name") << "localhost" << "SslMode=verify-full\nSslRootCert=%1\n" << true;
        QTest::newRow("verify-full by IP") << "127.0.0.1" << "SslMode=verify-full\nSslRootCert=%1\n" << true;
        QTest::newRow("verify-ca") << "127.0.0.1" << "SslMode=verify-ca\nSslRootCert=%1\n" << true;
        QTest::newRow("require") << "localhost" << "SslMode=require\n" << true;
        QTest::newRow("disable, as the settings say") << "127.0.0.1" << "SslMode=disable\n" << false;
        // clang-format on
    }
    void sessionUsesTheSettingsTls() {
        QFETCH(QString, host);
        QFETCH(QString, tlsLines);
        QFETCH(bool, tls);
        SuiteDbFixture db(Engine::Server);
        const ModuleSettingsFile settings(
            serverIni(tlsLines.replace(QLatin1String("%1"), serverCertificate())));
        const auto station = stationOn(serverNameAt(db, host));
        QString error = errorOf([&] { station->connect(); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(station->connected());
        QCOMPARE(usesTls(db, station->DBXConnection()), tls);
        error = errorOf([&] { station->reconnect(); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(usesTls(db, station->DBXConnection()), tls);
    }

    // The path goes to libpq quoted: a folder with blanks, a quote and a backslash in its name still
    // names the certificate.
    void rootCertificateInAnOddFolder() {
        SuiteDbFixture db(Engine::Server);
        const QString folder = db.folder() + QStringLiteral(R"(/certificado d'a planta\2)");
        QVERIFY(QDir().mkpath(folder));
        const QString certificate = folder + QStringLiteral("/ca.crt");
        QVERIFY2(QFile::copy(serverCertificate(), certificate), qPrintable(serverCertificate()));
        const ModuleSettingsFile settings(
            serverIni(QStringLiteral("SslMode=verify-full\nSslRootCert=%1\n").arg(certificate)));
        const auto station = stationOn(serverNameAt(db, QStringLiteral("localhost")));
        const QString error = errorOf([&] { station->connect(); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(usesTls(db, station->DBXConnection()));
    }

    // A server whose certificate does not chain to the settings' root certificate is refused before the
    // login, and the operator reads why after where: server, port, database, then libpq's words.
    void refusesAServerTheRootCertificateDoesNotVouchFor_data() {
        QTest::addColumn<QString>("sslMode");
        QTest::newRow("verify-full") << "verify-full";
        QTest::newRow("verify-ca") << "verify-ca";
        QTest::newRow("require, which then checks the chain") << "require";
    }
    void refusesAServerTheRootCertificateDoesNotVouchFor() {
        QFETCH(QString, sslMode);
        SuiteDbFixture db(Engine::Server);
        QTemporaryDir dir;
        const ModuleSettingsFile settings(
            serverIni(QStringLiteral("SslMode=%1\nSslRootCert=%2\n").arg(sslMode, otherCertificate(dir))));
        const auto station = stationOn(serverNameAt(db, QStringLiteral("localhost")));
        const QString error = errorOf([&] { station->connect(); });
        const QString where = QStringLiteral("Servidor localhost, porta %1, banco %2: ")
                                  .arg(testserver::address().port)
                                  .arg(databaseOf(db));
        QVERIFY2(error.startsWith(where), qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("certificate verify failed")), qPrintable(error));
        QVERIFY(!station->isOpen());
    }

    // A peer without TLS where the settings require it gets the request to encrypt and nothing more: no
    // login, no user name, no password. Where TLS is only preferred, the login follows (which shows the
    // peer answers as a server without TLS does).
    void refusesAPeerWithoutTls_data() {
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<bool>("loginSent");
        QTest::newRow("require") << "require" << false;
        QTest::newRow("verify-full") << "verify-full" << false;
        QTest::newRow("prefer") << "prefer" << true;
    }
    void refusesAPeerWithoutTls() {
        QFETCH(QString, sslMode);
        QFETCH(bool, loginSent);
        const ModuleSettingsFile settings(serverIni(QStringLiteral("SslMode=%1\n").arg(sslMode)));
        PlainServer peer;
        QVERIFY(peer.port() != 0);
        const auto station = stationOn(QStringLiteral("127.0.0.1:%1/suite").arg(peer.port()));
        const QString error = errorOf([&] { station->connect(); });
        QVERIFY2(
            error.startsWith(QStringLiteral("Servidor 127.0.0.1, porta %1, banco suite: ").arg(peer.port())),
            qPrintable(error));
        if (!loginSent)
            QVERIFY2(error.contains(QLatin1String("SSL was required")), qPrintable(error));
        QVERIFY(!station->isOpen());

        const QByteArray received = peer.received();
        QVERIFY(PlainServer::isEncryptionRequest(received.left(8)));
        const suitedb::Credentials credentials = SuiteDbFixture::testCredentials();
        QCOMPARE(received.contains(credentials.user.toUtf8()), loginSent);
        QVERIFY(!received.contains(credentials.password.toUtf8()));
        if (!loginSent)
            for (qsizetype at = 0; at < received.size(); at += 8)
                QVERIFY2(PlainServer::isEncryptionRequest(received.mid(at, 8)), received.toHex().constData());
    }
};

QTEST_GUILESS_MAIN(TestServerTls)
#include "test_servertls.moc"
