// A station on a network that fails silently, on the server engine: a link that drops every packet, and a
// peer that takes the bytes and never answers. Whatever the fault and wherever it strikes (a reading,
// between the lookup and F12, inside the save, at its commit), the operator hears of it within 10 s,
// nothing is half-written, a save is told as it ended, and the station goes on once the network is back.
// Keys typed ahead for a reading that failed classify nothing.

#include "platform/statementobserver.h"
#include "reliability/linkfault.h"
#include "reliability/lostsession.h"
#include "reliability/tcprelay.h"
#include "station/classificacaocronologia.h"
#include "support/engine.h"
#include "support/roadplant.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using lostsession::aguardando;
using lostsession::conectaPorRelay;
using lostsession::confereTelaVazia;
using lostsession::encerraSessoesDaEstacao;
using lostsession::naoGravada;
using lostsession::semConexao;
using roadplant::classifica;
using roadplant::digita;
using roadplant::idIdade;
using roadplant::tecla;

namespace {

const QString naoConfirmada =
    QStringLiteral("Conexão perdida! Gravação NÃO confirmada. Leia o Crachá novamente.");
constexpr qint64 prazoOperadorMs = 10000;

enum class Falha { pacotesDescartados, parSilencioso, respostaRetida };
enum class Momento { leitura, antesDoF12, dentroDaGravacao, noCommit };
enum class Desfecho { semCaixa, perdida, gravada, desconhecido };

// Runs an action once, just before the station's connection sends the statement that starts with the
// given text (a server's COMMIT is told before it is sent), or just after any other.
class Gatilho : public platform::StatementObserver {
public:
    Gatilho(QString inicio, std::function<void()> acao) : inicio_(std::move(inicio)), acao_(std::move(acao)) {
        install(this);
    }
    ~Gatilho() override { install(nullptr); }
    Gatilho(const Gatilho&) = delete;
    Gatilho& operator=(const Gatilho&) = delete;

    void sent(const QSqlDatabase&, const QString& text, const QVector<QVariant>&) override {
        if (acao_ && text.startsWith(inicio_, Qt::CaseInsensitive))
            std::exchange(acao_, {})();
    }

private:
    QString inicio_;
    std::function<void()> acao_;
};

// Keys the operator typed that wait in the window's queue, as typed while the station was busy.
void digitaAdiante(TF_ClassificacaoCronologia* w, const QString& texto, const QList<Qt::Key>& teclas) {
    for (const QChar c : texto) {
        QCoreApplication::postEvent(w,
                                    new QKeyEvent(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(
            w, new QKeyEvent(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c)));
    }
    for (const Qt::Key key : teclas) {
        const QString caractere = key == Qt::Key_Return ? QStringLiteral("\r") : QString();
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, caractere));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, caractere));
    }
}

} // namespace

Q_DECLARE_METATYPE(Falha)
Q_DECLARE_METATYPE(Momento)
Q_DECLARE_METATYPE(Desfecho)

class TestNetworkFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }

    void silentFault_data() {
        QTest::addColumn<Falha>("falha");
        QTest::addColumn<Momento>("momento");
        QTest::addColumn<Desfecho>("desfecho");
        const std::pair<const char*, Falha> falhas[] = {{"dropped", Falha::pacotesDescartados},
                                                        {"silent peer", Falha::parSilencioso}};
        for (const auto& [nome, falha] : falhas) {
            QTest::addRow("%s, at a reading", nome) << falha << Momento::leitura << Desfecho::semCaixa;
            QTest::addRow("%s, between the lookup and F12", nome)
                << falha << Momento::antesDoF12 << Desfecho::perdida;
            QTest::addRow("%s, inside the save", nome)
                << falha << Momento::dentroDaGravacao << Desfecho::perdida;
        }
        // The commit never reaches the server: the server undoes the transaction of the silent session, and
        // the station, on a new session, finds the record as it was.
        QTest::addRow("silent peer, at the commit")
            << Falha::parSilencioso << Momento::noCommit << Desfecho::perdida;
        // The commit reached the server and only its answer was lost: the station finds the record saved.
        QTest::addRow("answer held, at the commit")
            << Falha::respostaRetida << Momento::noCommit << Desfecho::gravada;
        // No way to the server when the answer is due: nobody can tell, and the station says so.
        QTest::addRow("dropped, at the commit")
            << Falha::pacotesDescartados << Momento::noCommit << Desfecho::desconhecido;
    }
    void silentFault() {
        if (currentEngine() == Engine::Embedded)
            QSKIP("The embedded database is a file the station opens once: there is no network to fail.");
        QFETCH(Falha, falha);
        QFETCH(Momento, momento);
        QFETCH(Desfecho, desfecho);
        if (falha == Falha::pacotesDescartados && !LinkFault::unavailable().isEmpty())
            QSKIP(qPrintable(LinkFault::unavailable()));

        TcpRelay relay(static_cast<quint16>(testserver::address().port));
        LinkFault enlace(relay.port());
        StationFixture fx;
        roadplant::build(fx);
        conectaPorRelay(fx, relay);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        classifica(w, "124", "2");
        QCOMPARE(w->mensagem(), aguardando);
        const QString antes = roadplant::retrato(fx);

        const auto falhe = [&] {
            switch (falha) {
            case Falha::pacotesDescartados:
                enlace.drop();
                break;
            case Falha::parSilencioso:
                relay.hold(TcpRelay::Direction::both);
                break;
            case Falha::respostaRetida:
                relay.hold(TcpRelay::Direction::toClient);
                break;
            }
        };

        QElapsedTimer relogio;
        if (momento == Momento::leitura) {
            falhe();
            relogio.start();
            w->ComDataPacketPacket(QStringLiteral("123"));
        } else {
            w->ComDataPacketPacket(QStringLiteral("123"));
            control<QLineEdit>(w, "edtIdade")->clear();
            digita(QStringLiteral("2"));
            tecla(Qt::Key_Return);
            std::unique_ptr<Gatilho> gatilho;
            if (momento == Momento::antesDoF12)
                falhe();
            else
                gatilho = std::make_unique<Gatilho>(momento == Momento::noCommit
                                                        ? QStringLiteral("COMMIT")
                                                        : QStringLiteral("UPDATE TULKO_PEC.REGISTRO_ABATE"),
                                                    falhe);
            relogio.start();
            tecla(Qt::Key_F12);
        }
        const qint64 ateMensagem = relogio.elapsed();
        qInfo("the operator was told after %lld ms", ateMensagem);
        QVERIFY2(ateMensagem < prazoOperadorMs, qPrintable(QString::number(ateMensagem)));

        switch (desfecho) {
        case Desfecho::semCaixa:
            QVERIFY(fx.dialogs.messages.isEmpty());
            confereTelaVazia(w, semConexao);
            break;
        case Desfecho::perdida:
            QCOMPARE(fx.dialogs.messages.size(), 1);
            QCOMPARE(fx.dialogs.messages[0].caption, QStringLiteral(".:: Advertência ::."));
            QVERIFY2(fx.dialogs.messages[0].text.startsWith(QStringLiteral(
                         "Conexão com o banco de dados perdida.\rA classificação NÃO foi gravada.")),
                     qPrintable(fx.dialogs.messages[0].text));
            confereTelaVazia(w, naoGravada);
            break;
        case Desfecho::gravada:
            QVERIFY(fx.dialogs.messages.isEmpty());
            confereTelaVazia(w, aguardando);
            break;
        case Desfecho::desconhecido:
            QCOMPARE(fx.dialogs.messages.size(), 1);
            QVERIFY2(fx.dialogs.messages[0].text.contains(
                         QStringLiteral("Não foi possível saber se a classificação foi gravada.")),
                     qPrintable(fx.dialogs.messages[0].text));
            confereTelaVazia(w, naoConfirmada);
            break;
        }
        // What the database holds is what the operator was told.
        QCOMPARE(idIdade(fx, roadplant::registro),
                 desfecho == Desfecho::gravada ? QStringLiteral("2") : QStringLiteral("1"));
        if (desfecho != Desfecho::gravada)
            QCOMPARE(roadplant::retrato(fx), antes);

        // The network back: the next reading makes a new session at once and the carcass classifies.
        enlace.restore();
        relogio.restart();
        w->ComDataPacketPacket(QStringLiteral("123"));
        const qint64 ateRetomada = relogio.elapsed();
        qInfo("the first reading after the network's return was on screen after %lld ms", ateRetomada);
        QVERIFY2(ateRetomada < 5000, qPrintable(QString::number(ateRetomada)));
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate.toNumber(), double(roadplant::registro));
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(QStringLiteral("1"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_F12);
        QCOMPARE(w->mensagem(), aguardando);
        QCOMPARE(idIdade(fx, roadplant::registro), QStringLiteral("1"));
        QCOMPARE(fx.dialogs.messages.size(),
                 desfecho == Desfecho::semCaixa || desfecho == Desfecho::gravada ? 0 : 1);
    }

    // Keys typed while a reading was looked up belong to its carcass: an age, Enter and F12 reach the age
    // field of a record found, and nothing when the reading failed. Typed into the identification field,
    // "124" would have been read as a badge and F12 would have saved that animal, which nobody read.
    void typedAheadAcrossAFailedReading_data() {
        QTest::addColumn<QString>("leitura");
        QTest::addColumn<bool>("perdeConexao");
        QTest::newRow("not found") << QStringLiteral("999") << false;
        QTest::newRow("connection lost") << QStringLiteral("123") << true;
    }
    void typedAheadAcrossAFailedReading() {
        QFETCH(QString, leitura);
        QFETCH(bool, perdeConexao);
        if (perdeConexao && currentEngine() == Engine::Embedded)
            QSKIP("The embedded database is a file the station opens once: there is no connection to lose.");
        std::unique_ptr<TcpRelay> relay;
        StationFixture fx;
        roadplant::build(fx);
        if (perdeConexao) {
            relay = std::make_unique<TcpRelay>(static_cast<quint16>(testserver::address().port));
            conectaPorRelay(fx, *relay);
        }
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        const QString antes = roadplant::retrato(fx);
        if (relay)
            relay->cut();

        digitaAdiante(w, QStringLiteral("124"), {Qt::Key_Return, Qt::Key_F12});
        w->ComDataPacketPacket(leitura);
        QCoreApplication::processEvents();

        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("?"));
        QVERIFY(w->road().RegistroAbate.idRegistroAbate.isNull());
        QCOMPARE(w->mensagem(), perdeConexao ? semConexao : QStringLiteral("Crachá Não Encontrado!"));
        if (relay)
            relay->resume();
        QCOMPARE(roadplant::retrato(fx), antes);
        QVERIFY(fx.dialogs.messages.isEmpty());

        // Keys typed ahead of a reading that finds its record are its age and its confirmation.
        digitaAdiante(w, QStringLiteral("2"), {Qt::Key_Return, Qt::Key_F12});
        w->ComDataPacketPacket(QStringLiteral("123"));
        QCoreApplication::processEvents();
        QCOMPARE(w->mensagem(), aguardando);
        QCOMPARE(idIdade(fx, roadplant::registro), QStringLiteral("2"));
        QCOMPARE(idIdade(fx, roadplant::outroRegistro), QStringLiteral("1"));
    }

    // A session lost at any step of the road reads the same: the screen cleared and the message line saying
    // so, a box only for a save it interrupted; the next reading and save end with the waiting prompt.
    void lossAtEveryStep_data() {
        QTest::addColumn<QList<Qt::Key>>("teclas");
        QTest::addColumn<int>("caixas");
        QTest::newRow("age step: Enter after the age") << QList<Qt::Key>{Qt::Key_Return} << 0;
        QTest::newRow("genre step: F9") << QList<Qt::Key>{Qt::Key_Return, Qt::Key_F9} << 0;
        QTest::newRow("confirmation: F12") << QList<Qt::Key>{Qt::Key_Return, Qt::Key_F12} << 1;
    }
    void lossAtEveryStep() {
        if (currentEngine() == Engine::Embedded)
            QSKIP("The embedded database is a file the station opens once: there is no connection to lose.");
        QFETCH(QList<Qt::Key>, teclas);
        QFETCH(int, caixas);
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->ComDataPacketPacket(QStringLiteral("123"));
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(QStringLiteral("2"));
        for (qsizetype i = 0; i < teclas.size(); ++i) {
            if (i + 1 == teclas.size())
                QCOMPARE(encerraSessoesDaEstacao(fx), 1);
            tecla(teclas[i]);
        }
        QCOMPARE(fx.dialogs.messages.size(), caixas);
        if (caixas > 0)
            QCOMPARE(fx.dialogs.messages[0].caption, QStringLiteral(".:: Advertência ::."));
        confereTelaVazia(w, caixas > 0 ? naoGravada : semConexao);

        classifica(w, "124", "2");
        QCOMPARE(w->mensagem(), aguardando);
        QCOMPARE(idIdade(fx, roadplant::outroRegistro), QStringLiteral("2"));
        QCOMPARE(fx.dialogs.messages.size(), caixas);
    }
};

QTEST_MAIN(TestNetworkFaults)
#include "test_networkfaults.moc"
