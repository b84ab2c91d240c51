#include "station/classificacaocronologia.h"
#include "support/engine.h"
#include "support/roadplant.h"

#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using roadplant::digita;
using roadplant::lido;
using roadplant::tecla;

// The operator's keys: the steps F4, F6, F9 and their guards, Enter in each entry, the character filters,
// and the slaughter-date and manual-barcode prompts.
class TestWorkflow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }

    // F4 with a record on screen reopens the identification with the waiting message of the method; with
    // none it clears the message in red.
    void f4Step_data() {
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<QString>("mensagem");
        // clang-format off
        QTest::newRow("badge") << "C" << "Aguardando Leitura do CRACHÁ!";
        QTest::newRow("label") << "E" << "Aguardando Leitura da Etiqueta!";
        // clang-format on
    }
    void f4Step() {
        QFETCH(QString, metodo);
        QFETCH(QString, mensagem);
        StationFixture fx;
        TF_ClassificacaoCronologia* w =
            lido(fx, {{QStringLiteral("METODO_IDENTIFICA_ANIMAL_ABATE"), metodo}});
        QVERIFY(w);
        tecla(Qt::Key_F9); // the genre box keeps the form's keys on
        QCOMPARE(QApplication::focusWidget(), control<station::LookupBox>(w, "DBLkGenero"));
        tecla(Qt::Key_F4);
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QCOMPARE(w->mensagem(), mensagem);
        QCOMPARE(w->corMensagem(), QColor(Qt::white));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->selectedText(),
                 control<QLineEdit>(w, "edtCracha")->text());
        QVERIFY(!control<QFrame>(w, "pnlEdtIdade")->isEnabled());
        QVERIFY(!control<QFrame>(w, "pnlEdtGenero")->isEnabled());
        QVERIFY(w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoCracha")));
    }

    void f4WithoutRecordClearsTheMessageInRed() {
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        tecla(Qt::Key_F4); // the identification field's own F4 (nothing typed) turns the form's keys on
        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando leitura do Crachá!"));
        tecla(Qt::Key_F4);
        QCOMPARE(w->mensagem(), QString());
        QCOMPARE(w->corMensagem(), QColor(Qt::red));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
    }

    // At a badge station, once a record was found, the age step needs a read that still stands: not after
    // the identification field was edited, not after a confirmation.
    void f6NeedsAStandingBadgeRead() {
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        digita(QStringLiteral("123"));
        tecla(Qt::Key_Return); // found; the Enter moves on to the identification field, age still open
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::idade);

        digita(QStringLiteral("9")); // edits the read code
        QVERIFY(!w->road().operacaoTela.leuCracha);
        tecla(Qt::Key_F6);
        QCOMPARE(w->mensagem(), QStringLiteral("É necessário LER O CRACHÁ antes !"));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(!control<QFrame>(w, "pnlEdtIdade")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));

        // After a confirmation the same.
        w->ComDataPacketPacket(QStringLiteral("123"));
        tecla(Qt::Key_Return); // age 1 as loaded
        tecla(Qt::Key_F12);
        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando Leitura do Crachá!"));
        tecla(Qt::Key_F6);
        QCOMPARE(w->mensagem(), QStringLiteral("É necessário LER O CRACHÁ antes !"));
        QVERIFY(!control<QFrame>(w, "pnlEdtIdade")->isEnabled());
    }

    // Before any record was found, and at a label station, F6 opens the age field even with no record.
    void f6OpensTheAgeWithoutARecord_data() {
        QTest::addColumn<QString>("metodo");
        QTest::newRow("badge, nothing found yet") << "C";
        QTest::newRow("label") << "E";
    }
    void f6OpensTheAgeWithoutARecord() {
        QFETCH(QString, metodo);
        StationFixture fx;
        roadplant::build(fx, {{QStringLiteral("METODO_IDENTIFICA_ANIMAL_ABATE"), metodo}});
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        tecla(Qt::Key_F6);
        QVERIFY(control<QFrame>(w, "pnlEdtIdade")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::idade);
    }

    // An age disqualification already registered reopens the age only for an ear tag that is the
    // destination's SB-EX code (or SB while a record is found).
    void f6WithARegisteredAgeAnomaly_data() {
        QTest::addColumn<QString>("brinco");
        QTest::addColumn<bool>("abre");
        QTest::newRow("other ear tag") << "BR-1" << false;
        QTest::newRow("SB-EX") << "SB-EX" << true;
        QTest::newRow("SB") << "SB" << true;
    }
    void f6WithARegisteredAgeAnomaly() {
        QFETCH(QString, brinco);
        QFETCH(bool, abre);
        StationFixture fx;
        roadplant::build(fx);
        fx.db.exec(
            QStringLiteral("UPDATE REGISTRO_ABATE SET NUMERO_BRINCO = '%1' WHERE ID_REGISTRO_ABATE = 100")
                .arg(brinco));
        roadplant::historico(fx, roadplant::registro, QStringLiteral("I#D.I.A."), QStringLiteral("CRO"));
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->ComDataPacketPacket(QStringLiteral("123"));
        QVERIFY(w->road().RegistroAbate.idade.existeAnomalia);
        tecla(Qt::Key_Return); // closes the age entry
        QVERIFY(!control<QFrame>(w, "pnlEdtIdade")->isEnabled());
        const QString antes = w->mensagem();
        tecla(Qt::Key_F6);
        QCOMPARE(control<QFrame>(w, "pnlEdtIdade")->isEnabled(), abre);
        QCOMPARE(QApplication::focusWidget(), abre ? static_cast<QWidget*>(control<QLineEdit>(w, "edtIdade"))
                                                   : control<QLineEdit>(w, "edtCracha"));
        QCOMPARE(w->mensagem(),
                 abre ? antes
                      : QStringLiteral("Idade com desclassificação registrada: não pode ser alterada!"));
        QCOMPARE(w->corMensagem(), QColor(Qt::white));
    }

    // F9 needs a registered age class; refused, it goes back to the age step with a 15-point message,
    // which later messages keep.
    void f9Guards_data() {
        QTest::addColumn<QString>("idade");
        QTest::addColumn<QString>("mensagem");
        // clang-format off
        QTest::newRow("empty") << "" << "É necessário informar a Idade antes !";
        QTest::newRow("blanks") << "  " << "É necessário informar a Idade antes !";
        QTest::newRow("not registered") << "9" << "IDADE informada não cadastrada!!";
        QTest::newRow("not a number") << "1-" << "IDADE informada não cadastrada!!";
        // clang-format on
    }
    void f9Guards() {
        QFETCH(QString, idade);
        QFETCH(QString, mensagem);
        StationFixture fx;
        TF_ClassificacaoCronologia* w = lido(fx);
        QVERIFY(w);
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(idade);
        tecla(Qt::Key_F9);
        QCOMPARE(w->mensagem(), mensagem);
        QCOMPARE(w->tamanhoMensagem(), 15);
        QCOMPARE(w->corMensagem(), QColor(Qt::white));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::idade);
        QVERIFY(!control<QFrame>(w, "pnlEdtIdade")->isEnabled());
        QVERIFY(!control<QFrame>(w, "pnlEdtGenero")->isEnabled());

        tecla(Qt::Key_F6); // the operator opens the age again
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(QStringLiteral("2"));
        tecla(Qt::Key_F9);
        QCOMPARE(QApplication::focusWidget(), control<station::LookupBox>(w, "DBLkGenero"));
        QCOMPARE(w->mensagem(), QString());
        QCOMPARE(w->tamanhoMensagem(), 15);
    }

    // Enter in the age field validates the class (twice: key and exit, same result) and closes the entry;
    // Enter in the genre box moves on to the identification field.
    void enterInTheAgeAndGenreEntries() {
        StationFixture fx;
        TF_ClassificacaoCronologia* w = lido(fx);
        QVERIFY(w);
        digita(QStringLiteral("3"));
        tecla(Qt::Key_Return);
        QCOMPARE(w->road().RegistroAbate.idade.idFaixa, station::Nullable(3));
        QCOMPARE(w->road().RegistroAbate.idade.faixaFinal, station::Nullable(36));
        QCOMPARE(w->road().RegistroAbate.idade.codigoFaixa, station::Nullable(QStringLiteral("3")));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::nenhum);
        QVERIFY(!control<QFrame>(w, "pnlEdtIdade")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        QVERIFY(w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoConfirma")));

        tecla(Qt::Key_F9);
        QCOMPARE(QApplication::focusWidget(), control<station::LookupBox>(w, "DBLkGenero"));
        tecla(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        QVERIFY(control<QFrame>(w, "pnlEdtGenero")->isEnabled()); // the genre entry stays open
    }

    // The sex field takes F and M only (lower case turned upper), and Backspace; the age field refuses
    // letters only.
    void characterFilters() {
        StationFixture fx;
        TF_ClassificacaoCronologia* w = lido(fx);
        QVERIFY(w);
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(QStringLiteral("aZ1-x.2"));
        QCOMPARE(control<QLineEdit>(w, "edtIdade")->text(), QStringLiteral("1-.2"));

        control<QFrame>(w, "pnlEdtSexo")
            ->setEnabled(true); // never opened by the road: opened here to type in it
        control<QLineEdit>(w, "edtSexo")->setFocus();
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtSexo"));
        digita(QStringLiteral("f"));
        QCOMPARE(control<QLineEdit>(w, "edtSexo")->text(), QStringLiteral("F"));
        digita(QStringLiteral("x"));
        QCOMPARE(control<QLineEdit>(w, "edtSexo")->text(), QStringLiteral("F"));
        digita(QStringLiteral("m"));
        QCOMPARE(control<QLineEdit>(w, "edtSexo")->text(), QStringLiteral("M"));
        control<QLineEdit>(w, "edtCracha")->setFocus(); // leaving the field copies it into the record
        QCOMPARE(w->road().RegistroAbate.sexo.value, station::Nullable(QStringLiteral("M")));
    }

    // Shift+Ctrl+D: a date sets the working slaughter date; an impossible one the server's date; blanks
    // or Cancel leave it.
    void slaughterDateDialog_data() {
        QTest::addColumn<bool>("responde");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QDate>("data"); // invalid: the server's date
        const QDate antes = StationFixture::dataAbate;
        QTest::newRow("a date") << true << " 01/07/2025 " << QDate(2025, 7, 1);
        QTest::newRow("31 February") << true << "31/02/2025" << QDate();
        // The first and last days the date field holds as typed; a year before 1900 is no date here.
        QTest::newRow("year 225") << true << "01/07/0225" << QDate();
        QTest::newRow("last day of 1899") << true << "31/12/1899" << QDate();
        QTest::newRow("first day of 1900") << true << "01/01/1900" << QDate(1900, 1, 1);
        QTest::newRow("last day of 9999") << true << "31/12/9999" << QDate(9999, 12, 31);
        QTest::newRow("not a date") << true << "ontem" << QDate();
        QTest::newRow("blanks") << true << "   " << antes;
        QTest::newRow("cancel") << false << "" << antes;
    }
    void slaughterDateDialog() {
        QFETCH(bool, responde);
        QFETCH(QString, resposta);
        QFETCH(QDate, data);
        StationFixture fx;
        roadplant::build(fx);
        fx.db.exec(QStringLiteral("UPDATE RELOGIO_SERVIDOR SET DESLOCAMENTO_SEGUNDOS = 3 * 86400"));
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        if (responde)
            fx.dialogs.answerInput(resposta);
        else
            fx.dialogs.cancelInput();
        tecla(Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(fx.dialogs.inputCaptions, QStringList{QStringLiteral("Alteração Data Abate")});
        const QDate servidor = QDate::currentDate().addDays(3);
        QCOMPARE(w->dataAbate(), data.isValid() ? data : servidor);
        w->ComDataPacketPacket(QStringLiteral("123")); // a reading under the new date runs its lookup
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // The new date applies to the next lookup: a record of another date is found under it.
    void slaughterDateAppliesToTheNextLookup() {
        StationFixture fx;
        roadplant::build(fx);
        fx.registro(
            200, 1,
            {{QStringLiteral("CRACHA"), 555}, {QStringLiteral("DATA_ABATE"), QStringLiteral("2025-07-01")}});
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        fx.dialogs.answerInput(QStringLiteral("01/07/2025"));
        tecla(Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier);
        w->ComDataPacketPacket(QStringLiteral("555"));
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(200));
    }

    // Shift+Ctrl+B works only while the form's keys are on (not in the identification or age field once
    // they took the focus); its answer is read as a reader packet, trimmed there; blanks do nothing.
    void manualBarcodeDialog() {
        StationFixture fx;
        TF_ClassificacaoCronologia* w = lido(fx);
        QVERIFY(w);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));
        tecla(Qt::Key_B, Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(fx.dialogs.inputCaptions.isEmpty());

        tecla(Qt::Key_F9);
        QCOMPARE(QApplication::focusWidget(), control<station::LookupBox>(w, "DBLkGenero"));
        fx.dialogs.answerInput(QStringLiteral("   "));
        tecla(Qt::Key_B, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(fx.dialogs.inputCaptions, QStringList{QStringLiteral("Código de Barras - MANUAL")});
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::registro));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("123"));

        tecla(Qt::Key_F9);
        fx.dialogs.answerInput(QStringLiteral("  124 "));
        tecla(Qt::Key_B, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::outroRegistro));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QStringLiteral("124"));
        QCOMPARE(w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));
    }
};

QTEST_MAIN(TestWorkflow)
#include "test_workflow.moc"
