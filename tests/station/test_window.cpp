/*
 * Builds the station window without a database and checks its initial state and the calls through
 * which other code drives it. A fresh, active window is made before each test slot and destroyed
 * after it, so focus, palette or list changes made by one test do not reach the next. Controls are
 * found by object name, then compared for nesting, text, colour and font. The later tests send
 * real key and mouse events and read the outcome from both the window's own accessors and the
 * controls beneath them.
 */
#include "platform/dialogs.h"
#include "platform/readerled.h"
#include "station/classificacaocronologia.h"
#include "station/telawidgets.h"
#include "support/controls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Background of a key marker that is not highlighted; pintaAtalho with false must bring a marker
// back to exactly this colour.
const QColor silver(192, 192, 192);
// Background that pintaAtalho with true gives a marker.
const QColor highlight(247, 234, 164);
// Text colour of the record values, expected in closed entries as well as open ones.
const QColor blue(0, 0, 255);

// Where the operator's Tab leads from the focused control.
QString nextByTab(QWidget& window) {
    // The key goes to whichever control has the focus now, so successive calls walk the tab chain
    // one step at a time.
    QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
    // An empty name stands for no focused control, so a lost focus shows up as a failed comparison
    // instead of a null dereference.
    return window.focusWidget() ? window.focusWidget()->objectName() : QString();
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

    // Without a database session the start-up stops at the server clock, and its error goes to these
    // dialogs: the window keeps its controls as they were built, which is what these tests look at.
    platform::ScriptedDialogs dialogs;
    // Declared after the dialogs, so that member destruction, which runs in reverse order, would
    // also take the window down before the dialogs its errors go to.
    std::unique_ptr<TF_ClassificacaoCronologia> window;

private slots:
    // Qt Test calls this before each test slot; a failed check here keeps that slot from running.
    void init() {
        window = std::make_unique<TF_ClassificacaoCronologia>();
        window->show();
        // Key events and focus checks depend on an active window, and activation arrives
        // asynchronously from the window system, hence the wait.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // Runs after a failed test too, so the old window is gone before init builds the next one.
    void cleanup() { window.reset(); }

    // Every control of the screen is there under its name, with its caption, colours and fonts.
    void everyControlIsThere() {
        const char* names[] = {"B_Porta",
                               "B_Impressora",
                               "ComLed1",
                               "lblTopoLote",
                               "lblTopoDataAbate",
                               "Panel1",
                               "lblDescricaoSeqLote",
                               "lblDescricaoLote",
                               "lblDescricaoQtd",
                               "lblDescricaoDestino",
                               "pnlDataAbate",
                               "edtDataAbate",
                               "pnlMensagem",
                               "lblMensagem",
                               "lblTopoCracha",
                               "pnlAtalhoCracha",
                               "pnlCracha",
                               "pnlEdtCracha",
                               "edtCracha",
                               "lblTopoSequenciaAbate",
                               "pnlSequenciaAbate",
                               "lblDescricaoSeqAbate",
                               "lblTopoSexo",
                               "pnlSexo",
                               "pnlEdtSexo",
                               "edtSexo",
                               "mmLegendaSexo",
                               "lblTopoIdade",
                               "Label1",
                               "pnlAtalhoIdade",
                               "pnlIdade",
                               "pnlEdtIdade",
                               "edtIdade",
                               "mmLegendaIdade",
                               "lblTopoRaca",
                               "pnlRaca",
                               "pnlEdtRaca",
                               "cbRaca",
                               "Label3",
                               "Panel2",
                               "pnlEdtGenero",
                               "DBLkGenero",
                               "pnlAtalhoGenero",
                               "pnlAtalhoConfirma",
                               "btnConfirma"};
        // The null check comes first because the visibility check dereferences the result.
        // isVisible() also requires visible ancestors, so a control inside a hidden panel would
        // fail here.
        for (const char* name : names) {
            QWidget* widget = control(*window, name);
            QVERIFY2(widget, name);
            QVERIFY2(widget->isVisible() || widget->objectName() == "B_Impressora",
                     name); // hidden at start-up
        }
        QCOMPARE(window->windowTitle(), QString("Ponto de Classificação de Cronologia"));
        QCOMPARE(window->size(), QSize(742, 616));

        // Nested entries: the edit lies in its inner panel, which lies in the outer one.
        const std::pair<const char*, const char*> nesting[] = {{"edtCracha", "pnlEdtCracha"},
                                                               {"pnlEdtCracha", "pnlCracha"},
                                                               {"edtSexo", "pnlEdtSexo"},
                                                               {"pnlEdtSexo", "pnlSexo"},
                                                               {"edtIdade", "pnlEdtIdade"},
                                                               {"pnlEdtIdade", "pnlIdade"},
                                                               {"cbRaca", "pnlEdtRaca"},
                                                               {"pnlEdtRaca", "pnlRaca"},
                                                               {"DBLkGenero", "pnlEdtGenero"},
                                                               {"pnlEdtGenero", "Panel2"},
                                                               {"lblMensagem", "pnlMensagem"},
                                                               {"edtDataAbate", "pnlDataAbate"},
                                                               {"lblDescricaoSeqAbate", "pnlSequenciaAbate"},
                                                               {"lblDescricaoQtd", "Panel1"}};
        // Compares the immediate parent, not just an ancestor. The workflow opens and closes an
        // entry through its inner panel, so an edit placed elsewhere would no longer follow that
        // panel's enabled state.
        for (const auto& [child, parent] : nesting)
            QCOMPARE(control(*window, child)->parentWidget()->objectName(), QString(parent));

        // The captions expected before a record is loaded: the value labels show a question mark
        // and the message label holds two lines with a dash each.
        const std::pair<const char*, const char*> captions[] = {{"lblTopoLote", "Lote"},
                                                                {"lblTopoDataAbate", "Data Abate"},
                                                                {"lblTopoCracha", "Crachá"},
                                                                {"pnlAtalhoCracha", "F4"},
                                                                {"lblTopoSequenciaAbate", "Seq. Abate"},
                                                                {"lblTopoSexo", "Sexo"},
                                                                {"lblTopoIdade", "Idade"},
                                                                {"Label1", "Faixa"},
                                                                {"pnlAtalhoIdade", "F6"},
                                                                {"lblTopoRaca", "Raça"},
                                                                {"Label3", "Gênero"},
                                                                {"pnlAtalhoGenero", "F9"},
                                                                {"pnlAtalhoConfirma", "F12"},
                                                                {"lblDescricaoSeqLote", "?"},
                                                                {"lblDescricaoLote", "?"},
                                                                {"lblDescricaoQtd", "?"},
                                                                {"lblDescricaoDestino", "?"},
                                                                {"lblDescricaoSeqAbate", "?"},
                                                                {"lblMensagem", "-\n-"}};
        // The key markers are read as labels too, although their names begin with pnl.
        for (const auto& [name, caption] : captions)
            QCOMPARE(control<QLabel>(*window, name)->text(), QString::fromUtf8(caption));
        // These four headings are located by their text inside Panel1 rather than by object name,
        // so changing a caption makes the search fail.
        for (const char* caption : {"Sequência", "Nº Lote", "Quantidade", "Procedência"}) {
            // Kept in a local so that the begin and end iterators below belong to the same list.
            const auto labels = control(*window, "Panel1")->findChildren<QLabel*>();
            const auto it = std::find_if(labels.begin(), labels.end(),
                                         [&](QLabel* l) { return l->text() == QString::fromUtf8(caption); });
            // Must precede the next check, which dereferences the iterator.
            QVERIFY2(it != labels.end(), caption);
            QCOMPARE(station::tela::corFonte(*it), QColor(Qt::white));
        }
        // text() returns the ampersand that marks the mnemonic letter, so it is part of the
        // expected string.
        QCOMPARE(control<QToolButton>(*window, "B_Porta")->text(), QString("&Leitor CodBar"));
        QCOMPARE(control<QToolButton>(*window, "B_Impressora")->text(), QString("&Impressora"));
        QCOMPARE(control(*window, "ComLed1")->toolTip(), QString("Leitor Ativado"));
        QVERIFY(!control<platform::ComLed>(*window, "ComLed1")->lit()); // no port yet
        QCOMPARE(control<QLineEdit>(*window, "edtCracha")->text(), QString("?"));
        QVERIFY(control<QLineEdit>(*window, "edtSexo")->isReadOnly());
        QCOMPARE(control<QLineEdit>(*window, "edtSexo")->maxLength(), 1);
        QCOMPARE(control<QPlainTextEdit>(*window, "mmLegendaSexo")->toPlainText(),
                 QString("M - Macho\nF - Fêmea"));
        // Pins the first line of the age legend; the lines after it are not compared.
        QVERIFY(control<QPlainTextEdit>(*window, "mmLegendaIdade")
                    ->toPlainText()
                    .startsWith("1 - Até 12 meses\n"));
        QVERIFY(!control(*window, "mmLegendaIdade")->isEnabled());
        QCOMPARE(control<QPlainTextEdit>(*window, "mmLegendaIdade")->font().pixelSize(), 9);
        auto* data = control<QDateEdit>(*window, "edtDataAbate");
        QVERIFY(!data->isEnabled());
        QCOMPARE(data->displayFormat(), QString("dd/MM/yyyy"));
        // A QDateEdit holds a date even when nobody has set one, so the window itself has to
        // report that there is no slaughter date yet.
        QVERIFY(!window->dataAbate().isValid());
        auto* confirma = control<QPushButton>(*window, "btnConfirma");
        QCOMPARE(confirma->text(), QString("Confirma"));
        QVERIFY(confirma->isFlat() && !confirma->isEnabled());
        QVERIFY(confirma->font().bold());

        // At start-up no shortcut is highlighted, so these four markers carry the resting colour.
        for (const char* marker :
             {"pnlAtalhoCracha", "pnlAtalhoIdade", "pnlAtalhoGenero", "pnlAtalhoConfirma"})
            QCOMPARE(station::tela::cor(control(*window, marker)), silver);
        QCOMPARE(station::tela::cor(control(*window, "pnlSequenciaAbate")), silver);
        QCOMPARE(station::tela::cor(control(*window, "pnlDataAbate")), silver);
        QCOMPARE(station::tela::cor(control(*window, "pnlMensagem")), QColor(128, 128, 128));
        QCOMPARE(window->corMensagem(), QColor(Qt::white));
        QVERIFY(control(*window, "lblMensagem")->font().bold());
        // messageAndMarkers starts from this pixel size when it works out the expected point size.
        QCOMPARE(control(*window, "lblMensagem")->font().pixelSize(), 37);
        QVERIFY(control<QLabel>(*window, "lblMensagem")->wordWrap());

        // Record values: Arial bold in blue at their sizes.
        const std::pair<const char*, int> values[] = {{"lblDescricaoSeqLote", 53},
                                                      {"lblDescricaoLote", 53},
                                                      {"lblDescricaoQtd", 53},
                                                      {"lblDescricaoDestino", 51},
                                                      {"edtCracha", 53},
                                                      {"lblDescricaoSeqAbate", 64},
                                                      {"edtIdade", 53},
                                                      {"cbRaca", 48}};
        // pixelSize() returns -1 for a font sized in points, so this also requires the fonts to be
        // set in pixels, which keeps them independent of the screen's resolution.
        for (const auto& [name, pixels] : values) {
            const QWidget* widget = control(*window, name);
            QCOMPARE(widget->font().pixelSize(), pixels);
            QVERIFY2(widget->font().bold(), name);
            // QFontInfo names the font actually matched, not the one requested. The test machine
            // must therefore resolve Arial to Liberation Sans; with another substitute this
            // comparison fails.
            QCOMPARE(QFontInfo(widget->font()).family(), QString("Liberation Sans"));
            // The palette answers for the widget's current state, so for edtIdade and cbRaca,
            // closed at start-up, this reads the disabled text colour.
            QCOMPARE(widget->palette().color(QPalette::Text), blue);
        }
    }

    // The start-up hides the printer button; the tool bar must not show it again at its next layout.
    void toolBarButtonHides() {
        auto* impressora = control<QToolButton>(*window, "B_Impressora");
        impressora->hide();
        // The new size, down from 742 by 616, forces the tool bar through another layout.
        window->setFixedSize(700, 600);
        // Lets the pending layout events run; checking at once could pass before the tool bar had
        // a chance to show the button again.
        QTest::qWait(20);
        QVERIFY(!impressora->isVisible());
        // The neighbouring button proves that the tool bar itself is still shown, so the previous
        // check is not passing for the wrong reason.
        QVERIFY(control(*window, "B_Porta")->isVisible());
    }

    // The screen's creation does nothing: the search items stay visible, and F9 and F10 are the screen's.
    void searchMenuItemsStayInert() {
        auto* localizar = window->findChild<QAction*>("Localizar");
        auto* limpar = window->findChild<QAction*>("LimparFiltro");
        QVERIFY(localizar && limpar);
        QVERIFY(localizar->isVisible() && limpar->isVisible());
        // An action holding F9 or F10 as its shortcut would take the key before the screen's own
        // handling.
        QVERIFY(localizar->shortcut().isEmpty() && limpar->shortcut().isEmpty());
        // Connected before the keys are sent, since a spy records just the signals emitted after
        // its creation.
        QSignalSpy triggered(localizar, &QAction::triggered);
        QTest::keyClick(window->focusWidget(), Qt::Key_F9);
        QTest::keyClick(window->focusWidget(), Qt::Key_F10);
        QCOMPARE(triggered.count(), 0);
    }

    // The entries come in the order identification, sex, age, breed, genre, and back; a closed entry is
    // skipped, and a closed entry's value stays readable in its colours.
    void entriesTakeTheirTurns() {
        QCOMPARE(window->focusWidget()->objectName(), QString("edtCracha"));
        // With a single open entry, Tab wraps round to the control it started from.
        QCOMPARE(nextByTab(*window), QString("edtCracha")); // every other entry is closed

        for (const char* inner : {"pnlEdtSexo", "pnlEdtIdade", "pnlEdtRaca", "pnlEdtGenero"})
            control(*window, inner)->setEnabled(true);
        QStringList order;
        // Five steps make one full round from edtCracha: sex, age, breed, genre and back to
        // edtCracha, which leaves the focus where the next part of the test expects it.
        for (int i = 0; i < 5; ++i)
            order << nextByTab(*window);
        QCOMPARE(order, QStringList({"edtSexo", "edtIdade", "cbRaca", "DBLkGenero", "edtCracha"}));

        control(*window, "pnlEdtIdade")->setEnabled(false);
        // The edit was never disabled itself; it takes the state from its panel, and that is how
        // an entry is closed.
        QVERIFY(!control(*window, "edtIdade")->isEnabled());
        // The focus is on edtCracha after the full round, so the first Tab reaches the sex and the
        // second jumps over the closed age to the breed.
        QCOMPARE(nextByTab(*window), QString("edtSexo"));
        QCOMPARE(nextByTab(*window), QString("cbRaca"));

        control(*window, "pnlEdtSexo")->setEnabled(false);
        const QPalette closed = control(*window, "edtSexo")->palette();
        // The Disabled group is named explicitly because styles normally grey it out; a closed
        // entry has to keep blue text on the same base colour as an open one.
        QCOMPARE(closed.color(QPalette::Disabled, QPalette::Text), blue);
        QCOMPARE(closed.color(QPalette::Disabled, QPalette::Base),
                 closed.color(QPalette::Active, QPalette::Base));
    }

    // The seams the workflow paints and writes through.
    void messageAndMarkers() {
        window->setMensagem("Aguardando leitura do Crachá!");
        QCOMPARE(control<QLabel>(*window, "lblMensagem")->text(), QString("Aguardando leitura do Crachá!"));
        QCOMPARE(window->mensagem(), QString("Aguardando leitura do Crachá!"));
        window->setCorMensagem(Qt::red);
        QCOMPARE(window->corMensagem(), QColor(Qt::red));
        QCOMPARE(control(*window, "lblMensagem")->palette().color(QPalette::WindowText), QColor(Qt::red));
        const int dpi = control(*window, "lblMensagem")->logicalDpiY();
        // The accessor speaks in points while the label was built in pixels. At 96 dpi, 37 * 72 /
        // 96 = 27.75, which rounds to 28; the expected value follows the label's own dpi, so the
        // test holds on other screens.
        QCOMPARE(window->tamanhoMensagem(), qRound(37 * 72.0 / dpi));
        window->setTamanhoMensagem(15);
        QCOMPARE(window->tamanhoMensagem(), 15);
        // Changing the size must keep the rest of the font, here the bold weight.
        QVERIFY(control(*window, "lblMensagem")->font().bold());

        auto* marker = control<QLabel>(*window, "pnlAtalhoIdade");
        window->pintaAtalho(marker, true);
        QCOMPARE(station::tela::cor(marker), highlight);
        // The query has to agree with the painted colour in both states.
        QVERIFY(window->atalhoDestacado(marker));
        window->pintaAtalho(marker, false);
        QCOMPARE(station::tela::cor(marker), silver);
        QVERIFY(!window->atalhoDestacado(marker));

        // Day 25 cannot be a month, so a swapped day and month would show in the text. The date is
        // set from code although the edit is disabled for the operator.
        window->setDataAbate(QDate(2025, 6, 25));
        QCOMPARE(control<QDateEdit>(*window, "edtDataAbate")->text(), QString("25/06/2025"));
        QCOMPARE(window->dataAbate(), QDate(2025, 6, 25));
    }

    // The genre box lists the genre list's descriptions in its order and is keyed on id_especie_gado.
    void genreBoxIsKeyed() {
        auto* box = control<station::LookupBox>(*window, "DBLkGenero");
        // The keys 10, 20 and 30 differ from the rows 0, 1 and 2, so code that confused a key with
        // a row index would be caught.
        window->preencheGeneros({{10, "BOI"}, {20, "NOVILHA"}, {30, "VACA"}});
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(1), QString("NOVILHA"));
        QCOMPARE(box->itemData(1).toInt(), 20);
        // A plain QComboBox makes its first inserted item current; here filling the list must
        // leave no genre chosen.
        QVERIFY(window->chaveGenero().isNull());

        window->setChaveGenero(30);
        QCOMPARE(box->currentText(), QString("VACA"));
        QCOMPARE(window->chaveGenero(), station::Nullable(30));
        window->setChaveGenero(20.0); // a key read as a decimal finds the same row
        QCOMPARE(box->currentText(), QString("NOVILHA"));
        window->setChaveGenero(99); // not in the list: nothing shown
        QVERIFY(window->chaveGenero().isNull());
        QCOMPARE(box->currentText(), QString());
        // Selects a row first, so that the null key on the next line has a choice to clear.
        window->setChaveGenero(20);
        window->setChaveGenero(station::Nullable());
        QVERIFY(window->chaveGenero().isNull());

        // The operator's choice is the box's key; closing the drop-down is reported with or without one.
        control(*window, "pnlEdtGenero")->setEnabled(true);
        // Works because the panel was enabled just before; a control in a disabled panel does not
        // take the focus.
        box->setFocus();
        QSignalSpy closed(box, &station::LookupBox::fechado);
        box->showPopup();
        // Polls while events are processed, since the drop-down may not be up as soon as showPopup
        // returns.
        QTRY_VERIFY(box->view()->isVisible());
        const QModelIndex first = box->model()->index(0, 0);
        // Item views receive mouse events on their viewport, and visualRect gives coordinates
        // relative to it. Row 0 is BOI, so the click should yield key 10.
        QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {},
                          box->view()->visualRect(first).center());
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(window->chaveGenero(), station::Nullable(10));
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        // Sent to the list and not to the box, because the open drop-down handles the keys.
        QTest::keyClick(box->view(), Qt::Key_Escape);
        // The second report comes from a closing without a choice, and key 10 from the earlier
        // click must survive it.
        QTRY_COMPARE(closed.count(), 2);
        QCOMPARE(window->chaveGenero(), station::Nullable(10));

        // An empty list must remove the old rows and the chosen key together, or key 10 would
        // outlive its row.
        window->preencheGeneros({});
        QCOMPARE(box->count(), 0);
        QVERIFY(window->chaveGenero().isNull());
    }

    // A picture of the empty screen, written only when a folder is named in CRONOLOGIA_SCREENSHOTS.
    void screenshot() {
        const QString folder = qEnvironmentVariable("CRONOLOGIA_SCREENSHOTS");
        // QSKIP leaves the function and reports the test as skipped, so a normal run writes no
        // files.
        if (folder.isEmpty())
            QSKIP("CRONOLOGIA_SCREENSHOTS names no folder");
        // Creates missing parent folders as well and also succeeds when the folder already exists.
        QVERIFY(QDir().mkpath(folder));
        // The suffix selects the PNG format, and save returns false when the file cannot be
        // written, which fails the test.
        QVERIFY(window->grab().save(QDir(folder).filePath("station-empty.png")));
    }
};

// Supplies main with the Qt application object and runs the private slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWindow)
#include "test_window.moc"
