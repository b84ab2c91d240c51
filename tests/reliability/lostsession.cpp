/*
 * Steps for tests that cut a station off from its database: reconnect it through a relay, end its
 * server sessions, and check the screen it falls back to.
 */
#include "reliability/lostsession.h"

#include "reliability/tcprelay.h"
#include "session/globallibrary.h"
#include "station/classificacaocronologia.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lostsession {

void conectaPorRelay(StationFixture& fx, const TcpRelay& relay) {
    session::TGlobal_Library& library = fx.session.library();
    session::TGlobal_Library::ConnectionParams params = library.params();
    library.disconnect();
    // The other parameters stay as they were. The database name is what follows the first slash:
    // "host:5432/banco" gives "banco".
    params.databaseName =
        QStringLiteral("127.0.0.1:%1/%2").arg(relay.port()).arg(fx.db.serverName().section(u'/', 1));
    library.connect(params);
}

int encerraSessoesDaEstacao(StationFixture& fx) {
    // Counts the sessions whose end was confirmed within 5000 ms; one that lingers makes the
    // answer smaller.
    return fx.db
        .scalar(QStringLiteral("SELECT count(*) FILTER (WHERE pg_terminate_backend(pid, 5000)) "
                               "FROM pg_stat_activity WHERE datname = current_database() "
                               "AND usename = 'ESTACAO'"))
        .toInt();
}

void confereTelaVazia(TF_ClassificacaoCronologia* w, const QString& mensagem) {
    // A failed check returns from this function alone; the calling test runs on with the failure
    // recorded.
    QCOMPARE(w->mensagem(), mensagem);
    QVERIFY(w->road().RegistroAbate.idRegistroAbate.isNull());
    QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("?"));
    QVERIFY(!control<QPushButton>(w, "btnConfirma")->isEnabled());
    QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
}

} // namespace lostsession
