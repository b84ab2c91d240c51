// A station whose session is lost mid-shift, on the server engine: ended by the server between two carcasses
// or during a save, the server restarted, the network cut. The station tells the operator, saves nothing
// half-way, and makes its session anew at the next reading without closing the window.

#include "platform/preparedstatements.h"
#include "reliability/lostsession.h"
#include "reliability/privateserver.h"
#include "reliability/tcprelay.h"
#include "session/globallibrary.h"
#include "station/classificacaocronologia.h"
#include "support/engine.h"
#include "support/roadplant.h"
#include "support/testserver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <functional>

using roadplant::classifica;
using roadplant::digita;
using roadplant::idIdade;
using roadplant::tecla;

using lostsession::aguardando;
using lostsession::conectaPorRelay;
using lostsession::confereTelaVazia;
using lostsession::encerraSessoesDaEstacao;
using lostsession::naoGravada;
using lostsession::semConexao;

namespace {

// The next carcass classifies normally on the new session, which holds only the statements the station keeps.
void confereRetomada(StationFixture& fx, TF_ClassificacaoCronologia* w, const char* cracha, int registro) {
    classifica(w, cracha, "2");
    QCOMPARE(w->mensagem(), aguardando);
    QCOMPARE(idIdade(fx, registro), QStringLiteral("2"));
    QSqlQuery q(session::sessionConnection());
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")) && q.next());
    QCOMPARE(q.value(0).toInt(), platform::PreparedStatements::count(session::sessionConnection()));
}

} // namespace

using Interrupcao = std::function<void(StationFixture&)>;
Q_DECLARE_METATYPE(Interrupcao)

class TestReconnect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        if (currentEngine() == Engine::Embedded)
            QSKIP("The embedded database is a file the station opens once: there is no connection to lose.");
    }

    // The server ended the station's session while it waited for the next carcass: the reading finds it
    // out, makes the session anew and goes on, and the operator sees nothing of it.
    void sessionEndedBetweenCarcasses() {
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        classifica(w, "123", "2");
        QCOMPARE(idIdade(fx, roadplant::registro), QStringLiteral("2"));

        QCOMPARE(encerraSessoesDaEstacao(fx), 1);
        confereRetomada(fx, w, "124", roadplant::outroRegistro);
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // The session ended during the confirmation: before its transaction, or inside it after the record's
    // row was written. Nothing is saved, one box says so, the screen is cleared, and the next reading
    // makes the session anew.
    void sessionEndedDuringSave_data() {
        QTest::addColumn<Interrupcao>("interrupcao");
        QTest::newRow("between the lookup and F12")
            << Interrupcao([](StationFixture& fx) { QCOMPARE(encerraSessoesDaEstacao(fx), 1); });
        // The station's own session ends itself once the record's row is written.
        QTest::newRow("after the record was written") << Interrupcao([](StationFixture& fx) {
            fx.db.exec(QStringLiteral(
                "CREATE FUNCTION tulko_pec.encerra_sessao() RETURNS trigger LANGUAGE plpgsql "
                "SECURITY DEFINER AS $$BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); "
                "PERFORM pg_sleep(5); RETURN NEW; END$$;"
                "CREATE TRIGGER encerra_sessao AFTER UPDATE ON tulko_pec.registro_abate FOR EACH ROW "
                "EXECUTE FUNCTION tulko_pec.encerra_sessao()"));
        });
    }
    void sessionEndedDuringSave() {
        QFETCH(Interrupcao, interrupcao);
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        const QString antes = roadplant::retrato(fx);

        w->ComDataPacketPacket(QStringLiteral("123"));
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(QStringLiteral("2"));
        tecla(Qt::Key_Return);
        interrupcao(fx);
        tecla(Qt::Key_F12);

        QCOMPARE(roadplant::retrato(fx), antes);
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QCOMPARE(fx.dialogs.messages[0].caption, QStringLiteral(".:: Advertência ::."));
        QVERIFY2(fx.dialogs.messages[0].text.startsWith(
                     QStringLiteral("Conexão com o banco de dados perdida.\rA classificação NÃO foi gravada. "
                                    "Leia o Crachá novamente.")),
                 qPrintable(fx.dialogs.messages[0].text));
        confereTelaVazia(w, naoGravada);

        fx.db.exec(QStringLiteral("DROP FUNCTION IF EXISTS tulko_pec.encerra_sessao() CASCADE"));
        confereRetomada(fx, w, "123", roadplant::registro);
        QCOMPARE(fx.dialogs.messages.size(), 1);
    }

    // The server restarted: while it is down each reading says so and changes nothing else; once it is
    // back, the next reading goes on.
    void serverRestarted() {
        PrivateServer server;
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        classifica(w, "123", "2");

        server.stop();
        for (int leitura = 0; leitura < 2; ++leitura) {
            w->ComDataPacketPacket(QStringLiteral("124"));
            confereTelaVazia(w, semConexao);
        }
        QVERIFY(fx.dialogs.messages.isEmpty());

        server.start();
        fx.db.reopenRaw();
        QCOMPARE(idIdade(fx, roadplant::registro), QStringLiteral("2"));
        confereRetomada(fx, w, "124", roadplant::outroRegistro);
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // The network between the station and its server cut: the reading after it finds the socket reset and no
    // way to the server; once the network is back, the next reading goes on.
    void socketCut() {
        TcpRelay relay(static_cast<quint16>(testserver::address().port));
        StationFixture fx;
        roadplant::build(fx);
        conectaPorRelay(fx, relay);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        classifica(w, "123", "2");
        QCOMPARE(idIdade(fx, roadplant::registro), QStringLiteral("2"));

        relay.cut();
        w->ComDataPacketPacket(QStringLiteral("124"));
        confereTelaVazia(w, semConexao);

        relay.resume();
        confereRetomada(fx, w, "124", roadplant::outroRegistro);
        QVERIFY(fx.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestReconnect)
#include "test_reconnect.moc"
