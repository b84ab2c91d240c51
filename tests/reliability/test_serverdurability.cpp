// What a server made by scripts/pgserver.sh acknowledged, it keeps: a station saves a carcass, and right
// after the screen says so the whole server is killed. Started again, it is back on its port with its log
// kept, and the save is there. Runs on the server engine only, on a durable server of the test's own.

#include "reliability/planthelpers.h"
#include "reliability/privateserver.h"
#include "station/classificacaocronologia.h"
#include "support/roadplant.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <stdexcept>

using roadplant::classifica;
using roadplant::idIdade;

namespace {

const QString aguardando = QStringLiteral("Aguardando Leitura do Crachá!");

QByteArray serverLog(const PrivateServer& server) {
    QFile log(server.folder() + QStringLiteral("/server.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// A setting as the server in CRONOLOGIA_TEST_SERVER reports it.
QString setting(const QString& name) {
    QString value;
    {
        const QSqlDatabase admin =
            testserver::openAsSuperuser(QStringLiteral("settings"), QStringLiteral("postgres"));
        QSqlQuery q(admin);
        if (q.exec(QStringLiteral("SHOW ") + name) && q.next())
            value = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("settings"));
    return value;
}

} // namespace

class TestServerDurability : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateServer> server_;

private slots:
    void initTestCase() { server_ = std::make_unique<PrivateServer>(); }
    void cleanupTestCase() { server_.reset(); }

    // CRONOLOGIA_DURABILITY_ROUNDS rounds (default 4): a carcass classified through the station's road, the
    // server killed (postmaster and every process of it at once) as soon as F12 returned with the save on
    // screen, and started again. Each round gives one of two records the class it does not have, so a lost
    // save shows. The server comes back on its port, its log holding what it held plus the recovery; the
    // station's next reading makes its session anew there and shows the class on file.
    void acknowledgedSavesSurviveACrash() {
        const int rounds = plant::sizeFromEnvironment("CRONOLOGIA_DURABILITY_ROUNDS", 4);
        PrivateServer& server = *server_;
        const int port = server.port();
        StationFixture fx(1, Engine::Server);
        roadplant::build(fx);
        // The plant on disk before the first round, so that what a round can lose is its save alone.
        fx.db.exec(QStringLiteral("CHECKPOINT"));
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);

        int acknowledged = 0;
        QStringList lost;
        qint64 slowestKill = 0;
        for (int round = 0; round < rounds; ++round) {
            const bool outro = round % 2 != 0;
            const char* cracha = outro ? "124" : "123";
            const int registro = outro ? roadplant::outroRegistro : roadplant::registro;
            const QString idade =
                idIdade(fx, registro) == QStringLiteral("2") ? QStringLiteral("1") : QStringLiteral("2");
            const QByteArray logBefore = serverLog(server);

            classifica(w, cracha, idade);
            if (QTest::currentTestFailed())
                return;
            QElapsedTimer sinceSave;
            sinceSave.start();
            QCOMPARE(w->mensagem(), aguardando);
            QVERIFY2(fx.dialogs.messages.isEmpty(), qPrintable(fx.dialogs.messages.value(0).text));
            ++acknowledged;
            server.crash();
            slowestKill = std::max(slowestKill, sinceSave.elapsed());

            server.start();
            QCOMPARE(server.port(), port);
            const QByteArray log = serverLog(server);
            QVERIFY(log.startsWith(logBefore));
            const QByteArray added = log.mid(logBefore.size());
            QVERIFY2(added.contains("automatic recovery in progress") &&
                         added.contains("database system is ready to accept connections"),
                     added.constData());

            fx.db.reopenRaw();
            const QString onFile = idIdade(fx, registro);
            if (onFile != idade)
                lost << QStringLiteral("round %1: record %2 has class %3, saved %4")
                            .arg(round)
                            .arg(registro)
                            .arg(onFile, idade);
            w->ComDataPacketPacket(QString::fromLatin1(cracha));
            QCOMPARE(control<QLineEdit>(w, "edtIdade")->text(), onFile);
        }
        qInfo("%d rounds: %d saves acknowledged, %lld kept; every process of the server gone at most %lld ms "
              "after a save returned",
              rounds, acknowledged, static_cast<long long>(acknowledged - lost.size()),
              static_cast<long long>(slowestKill));
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u'\n')));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // Stations are configured with the server's port, so a start never moves it: when another process holds
    // it, the start refuses, naming the port and what to do; once it is free, the server is back on it.
    void startRefusesAPortAnotherProcessHolds() {
        PrivateServer& server = *server_;
        const int port = server.port();
        server.stop();
        {
            QTcpServer other;
            QVERIFY2(other.listen(QHostAddress::LocalHost, static_cast<quint16>(port)),
                     qPrintable(other.errorString()));
            try {
                server.start();
                QFAIL("the server started on a port another process holds");
            } catch (const std::runtime_error& e) {
                const QString message = QString::fromStdString(e.what());
                QVERIFY2(
                    message.contains(
                        QStringLiteral("its port %1 on 127.0.0.1 is held by another process").arg(port)) &&
                        message.contains(server.folder() + QStringLiteral("/port")),
                    qPrintable(message));
            }
        }
        server.start();
        QCOMPARE(server.port(), port);
        QCOMPARE(setting(QStringLiteral("port")), QString::number(port));
    }

    // A cluster made before the settings moved to their own file carries the throw-away ones at the end of
    // postgresql.conf: a start takes them out, and the server is durable.
    void olderClusterStartsDurable() {
        PrivateServer& server = *server_;
        QFile conf(server.folder() + QStringLiteral("/data/postgresql.conf"));
        QVERIFY(conf.open(QIODevice::Append));
        conf.write("# a test's or a demo's server: speed over durability, little memory\n"
                   "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                   "shared_buffers = 16MB\nmax_connections = 100\n");
        conf.close();
        server.stop();
        server.start();
        for (const char* name : {"fsync", "synchronous_commit", "full_page_writes"})
            QCOMPARE(setting(QString::fromLatin1(name)), QStringLiteral("on"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        const QByteArray text = conf.readAll();
        QVERIFY(!text.contains("speed over durability"));
        static const QRegularExpression off(
            QStringLiteral("^(fsync|synchronous_commit|full_page_writes) = off"),
            QRegularExpression::MultilineOption);
        QVERIFY(!off.match(QString::fromUtf8(text)).hasMatch());
    }

    // server.crt is the root a client verifies the server with, under the names a client on this machine
    // gives it; it is made once, so a client keeps trusting the server after a restart.
    void tlsVerifiesAgainstTheServersCertificate() {
        PrivateServer& server = *server_;
        QFile certificate(server.folder() + QStringLiteral("/server.crt"));
        QVERIFY(certificate.open(QIODevice::ReadOnly));
        const QByteArray before = certificate.readAll();
        certificate.close();
        server.stop();
        server.start();
        QVERIFY(certificate.open(QIODevice::ReadOnly));
        QCOMPARE(certificate.readAll(), before);

        const suitedb::Credentials login = SuiteDbFixture::testCredentials();
        for (const char* host : {"localhost", "127.0.0.1"}) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("tls"));
                db.setHostName(QString::fromLatin1(host));
                db.setPort(server.port());
                db.setDatabaseName(QStringLiteral("postgres"));
                db.setUserName(login.user);
                db.setPassword(login.password);
                db.setConnectOptions(QStringLiteral("connect_timeout=5;sslmode=verify-full;sslrootcert=%1")
                                         .arg(certificate.fileName()));
                QVERIFY2(db.open(), qPrintable(QStringLiteral("%1: %2").arg(host, db.lastError().text())));
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")) &&
                        q.next());
                QVERIFY(q.value(0).toBool());
            }
            QSqlDatabase::removeDatabase(QStringLiteral("tls"));
        }
    }
};

QTEST_MAIN(TestServerDurability)
#include "test_serverdurability.moc"
