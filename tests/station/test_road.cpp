#include "platform/readerport.h"
#include "station/classificacaocronologia.h"
#include "support/engine.h"
#include "support/failingtrigger.h"
#include "support/pseudoterminal.h"
#include "support/roadplant.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using roadplant::digita;
using roadplant::tecla;

// The road of one carcass, end to end: from the reader's packet (a pseudo-terminal on the station's port)
// or the keyboard to the committed rows, and back to the waiting state for the next carcass.
class TestRoad : public QObject {
    Q_OBJECT

    // Server clock two days and an hour ahead of the local one: the stamp must come from the server.
    static constexpr qint64 adiantamentoServidor = 2 * 86400 + 3600;

    static void retrata(TF_ClassificacaoCronologia* w, const char* nome) {
        const QString pasta = qEnvironmentVariable("CRONOLOGIA_SCREENSHOTS");
        if (pasta.isEmpty())
            return;
        QDir().mkpath(pasta);
        QVERIFY(w->grab().save(QDir(pasta).filePath(QLatin1String(nome))));
    }

    // Sets the server clock of the fixture's database ahead by that much.
    static void adiantaServidor(StationFixture& fx) {
        fx.db.exec(QStringLiteral("UPDATE RELOGIO_SERVIDOR SET DESLOCAMENTO_SEGUNDOS = %1")
                       .arg(adiantamentoServidor));
    }

    // A fault of the database at every update of a slaughter record, or of one record's only.
    static void provocaFalha(StationFixture& fx, int registro = 0) {
        failingtrigger::install(fx.db, QStringLiteral("UPDATE"), QStringLiteral("REGISTRO_ABATE"),
                                registro ? QStringLiteral("NEW.ID_REGISTRO_ABATE = %1").arg(registro)
                                         : QString());
    }
    static void retiraFalha(StationFixture& fx) { failingtrigger::remove(fx.db); }

    // The record's classification columns as one text.
    static QString classificacao(StationFixture& fx, int id) {
        QSqlQuery q(fx.db.raw());
        q.exec(QStringLiteral("SELECT ID_IDADE, ID_ESPECIE, ID_IDADE_PONTO1, ULTIMO_PONTO_ATUALIZADO, "
                              "USUARIO_CRONOLOGIA FROM REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1")
                   .arg(id));
        if (!q.next())
            return {};
        QStringList partes;
        for (int i = 0; i < 5; ++i)
            partes << (q.isNull(i) ? QStringLiteral("null") : q.value(i).toString());
        return partes.join(u' ');
    }

    // The server time stamped on a record, against the server clock now.
    static void confereCarimbo(StationFixture& fx, int id) {
        // The server gives a time; the embedded database its text.
        const QVariant valor = fx.db.scalar(
            QStringLiteral("SELECT DATA_CRONOLOGIA FROM REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1")
                .arg(id));
        const QDateTime carimbo =
            valor.typeId() == QMetaType::QDateTime
                ? valor.toDateTime()
                : QDateTime::fromString(valor.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(carimbo.isValid());
        const QDateTime servidor = QDateTime::currentDateTime().addSecs(adiantamentoServidor);
        QVERIFY2(qAbs(carimbo.secsTo(servidor)) < 120, qPrintable(carimbo.toString(Qt::ISODate)));
    }

    // Ready for the next carcass: record cleared, identification waiting, nothing to confirm.
    static void confereProntaParaProxima(TF_ClassificacaoCronologia* w, const QString& espera) {
        QCOMPARE(w->mensagem(), espera);
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("?"));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(w->road().RegistroAbate.idRegistroAbate.isNull());
        QVERIFY(!control<QPushButton>(w, "btnConfirma")->isEnabled());
        QVERIFY(!control<QFrame>(w, "pnlEdtIdade")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    // A badge station: the reader sends the badge, the operator types the age class, picks the genre with
    // F9 and confirms with F12. The record takes the class, the genre, this control point, the server's
    // clock and the database user; the chronology anomaly this point recorded before goes, the other
    // points' stay.
    void badgeStationFromTheReader() {
        PseudoTerminal leitor;
        QVERIFY(!leitor.path().isEmpty());
        StationFixture fx;
        roadplant::build(fx);
        roadplant::historico(fx, roadplant::registro, QStringLiteral("CRO-UE"), QStringLiteral("CRO"));
        roadplant::historico(fx, roadplant::registro, QStringLiteral("CRO-UE"), QStringLiteral("CAL"));
        roadplant::historico(fx, roadplant::registro, QStringLiteral("OUTRO"), QStringLiteral("CRO"));
        adiantaServidor(fx);
        fx.writePortIni("[ComPort]\r\nPort=" + leitor.path().toLocal8Bit() + "\r\n");
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        QVERIFY(control<platform::ComPort>(w, "ComPort")->Connected());
        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando leitura do Crachá!"));

        QVERIFY(leitor.send("123\r"));
        QTRY_COMPARE(w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("123"));
        QCOMPARE(control<QLabel>(w, "lblDescricaoSeqAbate")->text(), QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));
        QVERIFY(control<QPushButton>(w, "btnConfirma")->isEnabled());
        retrata(w, "road-1-identificacao.png");

        digita(QStringLiteral("2"));
        tecla(Qt::Key_Return);
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::nenhum);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        QVERIFY(w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoConfirma")));
        retrata(w, "road-2-idade.png");

        tecla(Qt::Key_F9);
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::genero);
        QCOMPARE(QApplication::focusWidget(), control<station::LookupBox>(w, "DBLkGenero"));
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->currentText(),
                 QStringLiteral("Boi jovem")); // the record's genre
        tecla(Qt::Key_Down);                   // class 2 also offers "Misto"
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->currentText(), QStringLiteral("Misto"));
        retrata(w, "road-3-genero.png");

        tecla(Qt::Key_F12);
        confereProntaParaProxima(w, QStringLiteral("Aguardando Leitura do Crachá!"));
        retrata(w, "road-4-confirmacao.png");
        QVERIFY(fx.dialogs.messages.isEmpty());

        QCOMPARE(classificacao(fx, roadplant::registro), QStringLiteral("2 30 1 CRO ESTACAO"));
        confereCarimbo(fx, roadplant::registro);
        QCOMPARE(roadplant::historicoDe(fx, roadplant::registro),
                 QStringList({QStringLiteral("CRO-UE/CAL/NE"), QStringLiteral("OUTRO/CRO/NE")}));
        QCOMPARE(classificacao(fx, roadplant::outroRegistro), QStringLiteral("1 10 null null null"));

        // The next carcass goes the same way.
        QVERIFY(leitor.send("124\r"));
        QTRY_COMPARE(w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::outroRegistro));
    }

    // A label station: the label's sequence finds the record under the screen's date (the label carries
    // another date); class 4 lies outside the destination's window, so a chronology anomaly is recorded.
    void labelStationFromTheReader() {
        PseudoTerminal leitor;
        QVERIFY(!leitor.path().isEmpty());
        StationFixture fx;
        roadplant::build(fx, {{QStringLiteral("METODO_IDENTIFICA_ANIMAL_ABATE"), QStringLiteral("E")}});
        adiantaServidor(fx);
        fx.writePortIni("[ComPort]\r\nPort=" + leitor.path().toLocal8Bit() + "\r\n");
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando leitura da Etiqueta!"));

        QVERIFY(leitor.send("000701012024\r"));
        QTRY_COMPARE(w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::registro));

        digita(QStringLiteral("4"));
        tecla(Qt::Key_F9); // validates the age and opens the genres of class 4
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::genero);
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->currentText(), QStringLiteral("Boi adulto"));
        tecla(Qt::Key_F12);
        confereProntaParaProxima(w, QStringLiteral("Aguardando Leitura da Etiqueta"));

        QCOMPARE(classificacao(fx, roadplant::registro), QStringLiteral("4 20 1 CRO ESTACAO"));
        confereCarimbo(fx, roadplant::registro);
        QCOMPARE(roadplant::historicoDe(fx, roadplant::registro),
                 QStringList{QStringLiteral("CRO-UE/CRO/NE")});
    }

    // The same road at the keyboard: the badge typed and confirmed with Enter, the age with Enter, the
    // genre kept, F12 in the identification field.
    void badgeStationAtTheKeyboard() {
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));

        digita(QStringLiteral("123"));
        tecla(Qt::Key_Return);
        QCOMPARE(w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::idade);
        // The Enter that found the record then moves the focus on, past the open age field.
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        QVERIFY(control<QFrame>(w, "pnlEdtIdade")->isEnabled());

        tecla(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));
        digita(QStringLiteral("2"));
        tecla(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        tecla(Qt::Key_F12);
        confereProntaParaProxima(w, QStringLiteral("Aguardando Leitura do Crachá!"));
        QCOMPARE(classificacao(fx, roadplant::registro), QStringLiteral("2 10 1 CRO ESTACAO"));
    }

    // Keys only: a record whose age anomaly is on file refuses F6 and says why; the digits meant as its age
    // land in the identification field, and the F12 that follows looks that code up and shows its record,
    // but never saves a carcass the operator has not seen.
    void aLookupByF12NeverSavesInTheSameStroke() {
        StationFixture fx;
        roadplant::build(fx);
        fx.db.exec(
            QStringLiteral("UPDATE REGISTRO_ABATE SET NUMERO_BRINCO = 'BR-1' WHERE ID_REGISTRO_ABATE = 100"));
        roadplant::historico(fx, roadplant::registro, QStringLiteral("I#D.I.A."), QStringLiteral("CRO"));
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        const QString antes = roadplant::retrato(fx);

        digita(QStringLiteral("123"));
        tecla(Qt::Key_Return);
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate.toNumber(), double(roadplant::registro));
        tecla(Qt::Key_F6);
        QCOMPARE(w->mensagem(),
                 QStringLiteral("Idade com desclassificação registrada: não pode ser alterada!"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        digita(QStringLiteral("124")); // meant as the age class: it is the badge of record 101
        tecla(Qt::Key_F12);
        QCOMPARE(roadplant::retrato(fx), antes);
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate.toNumber(), double(roadplant::outroRegistro));
        QCOMPARE(w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::idade);

        tecla(Qt::Key_F12); // seen now: the next F12 confirms it
        confereProntaParaProxima(w, QStringLiteral("Aguardando Leitura do Crachá!"));
        QCOMPARE(classificacao(fx, roadplant::outroRegistro), QStringLiteral("1 10 1 CRO ESTACAO"));
    }

    // Keys only: a save that failed leaves nothing that F12 could save. The box is answered, the fault is
    // gone, and F12 asks for a new reading instead of saving the carcass with the class on file.
    void aFailedSaveNeedsANewReading() {
        StationFixture fx;
        roadplant::build(fx);
        provocaFalha(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        const QString antes = roadplant::retrato(fx);

        digita(QStringLiteral("123"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_F6);
        digita(QStringLiteral("2"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_F12);
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QCOMPARE(roadplant::retrato(fx), antes);
        // The screen tells the truth: nothing loaded, identification waiting for a new reading.
        confereProntaParaProxima(w, QStringLiteral("Classificação NÃO gravada! Leia o Crachá novamente."));
        for (const QLabel* valor :
             {control<QLabel>(w, "lblDescricaoLote"), control<QLabel>(w, "lblDescricaoSeqLote"),
              control<QLabel>(w, "lblDescricaoDestino"), control<QLabel>(w, "lblDescricaoSeqAbate")})
            QCOMPARE(valor->text(), QString());
        QCOMPARE(control<QLineEdit>(w, "edtSexo")->text(), QString());
        QCOMPARE(control<QLineEdit>(w, "edtIdade")->text(), QString());

        retiraFalha(fx);
        tecla(Qt::Key_F12);
        QCOMPARE(roadplant::retrato(fx), antes);
        QCOMPARE(w->mensagem(), QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!"));
        QCOMPARE(fx.dialogs.messages.size(), 1);

        digita(QStringLiteral("123")); // read again, the typed class goes in
        tecla(Qt::Key_Return);
        tecla(Qt::Key_F6);
        digita(QStringLiteral("2"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_F12);
        confereProntaParaProxima(w, QStringLiteral("Aguardando Leitura do Crachá!"));
        QCOMPARE(classificacao(fx, roadplant::registro).section(u' ', 0, 0), QStringLiteral("2"));
    }

    // A typed code is read only in the identification step; elsewhere the operator is told how to get there.
    void aCodeTypedOutsideTheIdentificationStep() {
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        digita(QStringLiteral("123"));
        tecla(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        digita(QStringLiteral("124"));
        tecla(Qt::Key_Return);
        QCOMPARE(w->mensagem(),
                 QStringLiteral("Código digitado não lido: tecle F4 para voltar à Identificação!"));
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate.toNumber(), double(roadplant::registro));
        tecla(Qt::Key_F4);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("124"));
        tecla(Qt::Key_Return);
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate.toNumber(), double(roadplant::outroRegistro));
    }

    // A reading that arrives while the failure box is open is held until the operator answered it, then
    // looked up on the cleared screen: its carcass is shown, not wiped by the reset behind the box.
    void aReadingDuringTheFailureBoxWaitsForIt() {
        StationFixture fx;
        roadplant::build(fx);
        PseudoTerminal leitor;
        QVERIFY(!leitor.path().isEmpty());
        fx.writePortIni("[ComPort]\r\nPort=" + leitor.path().toLocal8Bit() + "\r\n");
        provocaFalha(fx, roadplant::registro);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        QVERIFY(control<platform::ComPort>(w, "ComPort")->Connected());

        bool retida = false;
        fx.dialogs.duringNextMessage([&] {
            QVERIFY(leitor.send("124\r"));
            // The packet arrives while the box is open, and waits.
            QTest::qWait(300);
            retida = w->road().RegistroAbate.idRegistroAbate.isNull();
        });
        QVERIFY(leitor.send("123\r"));
        QTRY_COMPARE(w->road().RegistroAbate.idRegistroAbate.text(), QString::number(roadplant::registro));
        tecla(Qt::Key_Return); // the class on file
        tecla(Qt::Key_F12);
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QVERIFY(retida);
        QTRY_COMPARE(w->road().RegistroAbate.idRegistroAbate.text(),
                     QString::number(roadplant::outroRegistro));
        QCOMPARE(control<QLabel>(w, "lblDescricaoSeqAbate")->text(), QStringLiteral("8"));
        QCOMPARE(w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::idade);
    }
};

QTEST_MAIN(TestRoad)
#include "test_road.moc"
