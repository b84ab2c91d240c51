#include "platform/readerled.h"
#include "platform/readerport.h"
#include "station/classificacaocronologia.h"
#include "support/engine.h"
#include "support/pseudoterminal.h"
#include "support/roadplant.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using roadplant::digita;
using roadplant::tecla;

// Codes from the reader and the identification field: badges and labels routed by the station's method,
// labels decoded by their layout, and the reader's set-up button.
class TestReaderInput : public QObject {
    Q_OBJECT

    static QVariantMap etiqueta() {
        return {{QStringLiteral("METODO_IDENTIFICA_ANIMAL_ABATE"), QStringLiteral("E")}};
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    // Labels as the reader delivers them, at a label station whose screen date is 25/06/2025. The date a
    // label carries only vouches for it: the record is the one of the sequence on the screen's date.
    void labels_data() {
        QTest::addColumn<QString>("pacote");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("registro"); // 0: nothing looked up
        const QString lido = QStringLiteral("Por Favor informe a Idade!");
        const QString ilegivel = QStringLiteral("Etiqueta não encontrada!");
        // clang-format off
        QTest::newRow("sequence 7, the screen's date") << "000725062025" << lido << 100;
        QTest::newRow("sequence 8, another date") << "000801012024" << lido << 101;
        QTest::newRow("blanks before the sequence") << "   725062025" << lido << 100;
        QTest::newRow("blanks after the sequence") << "7   25062025" << lido << 100;
        QTest::newRow("line feed of a CR LF reader") << "\n000725062025" << lido << 100;
        QTest::newRow("ten characters, year 20") << "0007250620" << lido << 100;
        QTest::newRow("no such sequence") << "009925062025" << "Etiqueta Não Encontrada!" << 0;
        QTest::newRow("four letters") << "ABCD25062025" << ilegivel << 0;
        QTest::newRow("day 32") << "000732062025" << ilegivel << 0;
        QTest::newRow("month 13") << "000725132025" << ilegivel << 0;
        QTest::newRow("zero date") << "000730121899" << ilegivel << 0;
        QTest::newRow("too short") << "00072506" << ilegivel << 0;
        // A stray blank before a whole label shifts its parts; shifted, " 007101012024" still reads as
        // sequence 7 of 10/10/1202, while the label names sequence 71.
        QTest::newRow("stray blank shifting into another carcass") << " 007101012024" << ilegivel << 0;
        QTest::newRow("stray blank, the shifted reading no date") << " 000801012024" << lido << 101;
        // clang-format on
    }
    void labels() {
        QFETCH(QString, pacote);
        QFETCH(QString, mensagem);
        QFETCH(int, registro);
        StationFixture fx;
        roadplant::build(fx, etiqueta());
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->ComDataPacketPacket(pacote);
        QCOMPARE(w->mensagem(), mensagem);
        QCOMPARE(w->road().encontrado, registro != 0);
        if (registro)
            QCOMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(registro));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // An unreadable label looks nothing up: the record on screen stays, the code stays in the field; typed,
    // it re-arms the identification step.
    void unreadableLabelKeepsTheRecord() {
        StationFixture fx;
        roadplant::build(fx, etiqueta());
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->ComDataPacketPacket(QStringLiteral("000725062025"));
        QVERIFY(w->road().encontrado);
        w->ComDataPacketPacket(QStringLiteral("XX0725062025"));
        QCOMPARE(w->mensagem(), QStringLiteral("Etiqueta não encontrada!"));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("XX0725062025"));
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::registro));
        QCOMPARE(control<QLabel>(w, "lblDescricaoSeqAbate")->text(), QStringLiteral("7"));

        tecla(Qt::Key_F4); // from the age field back to the identification
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        digita(QStringLiteral("0008XX062025"));
        tecla(Qt::Key_Return);
        QCOMPARE(w->mensagem(), QStringLiteral("Etiqueta não encontrada!"));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoCracha")));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
    }

    // A blank packet: at a label station it clears the message and the field and looks nothing up; at a
    // badge station it looks the empty badge up, which finds nothing.
    void blankPackets() {
        {
            StationFixture fx;
            roadplant::build(fx, etiqueta());
            TF_ClassificacaoCronologia* w = fx.station();
            QVERIFY(w);
            w->ComDataPacketPacket(QStringLiteral(" \n "));
            QCOMPARE(w->mensagem(), QString());
            QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QString());
            QVERIFY(!w->road().encontrado);
        }
        {
            StationFixture fx;
            roadplant::build(fx);
            fx.db.exec(
                QStringLiteral("UPDATE REGISTRO_ABATE SET CRACHA = NULL WHERE ID_REGISTRO_ABATE = 101"));
            TF_ClassificacaoCronologia* w = fx.station();
            QVERIFY(w);
            w->ComDataPacketPacket(QStringLiteral("  "));
            QCOMPARE(w->mensagem(), QStringLiteral("Crachá Não Encontrado!"));
            QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("?"));
        }
    }

    // The reader's packets through its port: a reader ending its codes with CR LF; a badge read while the
    // age is being typed abandons it and loads the new record.
    void readerPacketsThroughThePort() {
        PseudoTerminal leitor;
        QVERIFY(!leitor.path().isEmpty());
        StationFixture fx;
        roadplant::build(fx);
        fx.writePortIni("[ComPort]\r\nPort=" + leitor.path().toLocal8Bit() + "\r\n");
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        QVERIFY(leitor.send("123\r\n"));
        QTRY_COMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::registro));
        digita(QStringLiteral("3"));     // the operator starts on the age...
        QVERIFY(leitor.send("124\r\n")); // ...and the next badge arrives, after the LF left over
        QTRY_COMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::outroRegistro));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("124"));
        QCOMPARE(control<QLineEdit>(w, "edtIdade")->text(), QStringLiteral("1")); // the new record's class
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));
        QCOMPARE(w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // Enter in the identification field showing "?" (or blanks) looks nothing up, and fails in no box (as a
    // lookup of "?" in a numeric column would).
    void questionMarkIsNotACode() {
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("?"));
        tecla(Qt::Key_End);
        tecla(Qt::Key_Return);
        QVERIFY(!w->road().encontrado);
        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando leitura do Crachá!"));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // The set-up button closes the port, shows its dialog, rewrites PORT.INI with the port's settings
    // (Cancel too) and opens the port again.
    void portSetUp_data() {
        QTest::addColumn<bool>("aceita");
        QTest::addColumn<QByteArray>("velocidade");
        QTest::newRow("cancel") << false << QByteArray("BaudRate=19200");
        QTest::newRow("ok with 38400") << true << QByteArray("BaudRate=38400");
    }
    void portSetUp() {
        QFETCH(bool, aceita);
        QFETCH(QByteArray, velocidade);
        PseudoTerminal leitor;
        QVERIFY(!leitor.path().isEmpty());
        StationFixture fx;
        roadplant::build(fx);
        fx.writePortIni("[ComPort]\r\nPort=" + leitor.path().toLocal8Bit() + "\r\nBaudRate=19200\r\n");
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        QVERIFY(control<platform::ComLed>(w, "ComLed1")->lit());
        bool fechadaNoDialogo = false;
        fx.dialogs.answerDialog(aceita, [&](QDialog& dialogo) {
            fechadaNoDialogo = !control<platform::ComPort>(w, "ComPort")->Connected();
            auto* baud = dialogo.findChild<QComboBox*>(QStringLiteral("cbBaudRate"));
            QVERIFY(baud);
            baud->setCurrentText(QStringLiteral("38400"));
        });
        QTest::mouseClick(control<QToolButton>(w, "B_Porta"), Qt::LeftButton);
        QCOMPARE(fx.dialogs.dialogsShown, 1);
        QVERIFY(fechadaNoDialogo);
        QFile ini(fx.workDir() + QStringLiteral("PORT.INI"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray texto = ini.readAll();
        QVERIFY2(texto.contains(velocidade), texto.constData());
        QVERIFY2(texto.contains("DataBits=8") && texto.contains("Parity=None"),
                 texto.constData()); // rewritten whole
        QVERIFY(control<platform::ComPort>(w, "ComPort")->Connected());
        QVERIFY(control<platform::ComLed>(w, "ComLed1")->lit());
        QVERIFY(fx.dialogs.messages.isEmpty());

        QVERIFY(leitor.send("123\r"));
        QTRY_COMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::registro));
    }

    // A port that cannot be opened is silent: the lamp stays dark, no message.
    void portSetUpFailureIsSilent() {
        StationFixture fx;
        roadplant::build(fx);
        fx.writePortIni("[ComPort]\r\nPort=/dev/nenhuma-porta\r\n");
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        fx.dialogs.answerDialog(true);
        QTest::mouseClick(control<QToolButton>(w, "B_Porta"), Qt::LeftButton);
        QCOMPARE(fx.dialogs.dialogsShown, 1);
        QVERIFY(!control<platform::ComLed>(w, "ComLed1")->lit());
        QVERIFY(fx.dialogs.messages.isEmpty());
        QVERIFY(QFile::exists(fx.workDir() + QStringLiteral("PORT.INI")));
    }
};

QTEST_MAIN(TestReaderInput)
#include "test_readerinput.moc"
