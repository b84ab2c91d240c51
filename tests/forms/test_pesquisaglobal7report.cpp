// The multi-select search dialog, driven with real keys and clicks on a small database of people.
#include "forms/pesquisaglobal7report.h"
#include "platform/dialogs.h"
#include "test_pesquisafixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace pesquisatest;

namespace {

// SEL first, the flag last: the layout callers give for multi-selection.
const QString marked = QStringLiteral("SELECT 0 AS SEL, ID, NOME, CIDADE, ATIVO FROM TULKO_PEC.PESSOA");
// Compared character for character with the shown text, including the inner quotes and the space
// before the exclamation mark.
const QString neitherBox = QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");

// True when the parameters hold the values Open leaves behind. Because Open resets them on
// success, cancel and failure alike, a test that reuses a dialog must fill in Sql and the
// multi-selection flag again before the next Open.
bool isReset(const TParametrosPesquisa& p) {
    return p.Sql.isEmpty() && p.ResultField == QVariant(1) && p.DefaultField == QVariant(2) &&
           p.DefaultOperator == QVariant(3) && p.nomeCampoAtivo.isEmpty() && p.Style == pgWordSearch &&
           !p.utilizaMultiplasSelecao;
}

} // namespace

// Each test sets the parameters, registers its keys and clicks with whenShown, and then calls
// Open. The order matters: the lambda runs while Open is still waiting, so it must be registered
// first, must end by closing the window, and can only hand its findings to the checks through
// captured locals.
class TestPesquisaGlobal7Report : public QObject {
    Q_OBJECT

    static QTableView* grid(QDialog& dialog) { return part<QTableView>(dialog, "cxGrid1"); }
    // The model keeps its first column for the mark even when the statement has no SEL, so the
    // column after it is ID for every statement this is used with.
    static QStringList ids(QDialog& dialog) {
        return columnTexts(grid(dialog), TF_PesquisaGlobal7Report::grdColunSelecionado + 1);
    }

    // Sets only the statement and the multi-selection flag and leaves the other parameters alone,
    // so a test may change those before or after this call.
    static void useMarked(TF_PesquisaGlobal7Report& dialog, const QString& sql = marked) {
        dialog.parametrosPesquisa.Sql = sql;
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    }

private slots:
    // Qt Test treats data added here as global, so every test function below runs once for each
    // engine row.
    void initTestCase_data() { addEngineRows(); }
    // Runs once after the last test, since the databases are shared between tests and must outlive
    // each single PeopleDatabase object.
    void cleanupTestCase() { PeopleDatabase::releaseSharedDatabases(); }

    // Several rows: only the marked ones come back, in result order; the parameters are reset.
    void returnsMarkedRowsInResultOrder() {
        // Declared before the dialog so that it is destroyed after it; the dialog works on this
        // object's connection.
        PeopleDatabase db;
        TF_PesquisaGlobal7Report dialog(db.connection());
        useMarked(dialog);
        QStringList listed, titles;
        bool rowsShown = false;
        whenShown(dialog, [&] {
            listed = ids(dialog);
            titles = shownTitles(grid(dialog));
            rowsShown = !part<QWidget>(dialog, "pnlAtivo")->isHidden() &&
                        !part<QWidget>(dialog, "pnlMultiplasSelecao")->isHidden();
            QTableView* view = grid(dialog);
            view->setFocus();
            // The current row starts at the first one, so two steps down over 1, 2, 4, 5 reach ID
            // 4 and two steps up return to ID 1. Marking 4 before 1 is deliberate: an answer in
            // marking order would be 4, 1 and fail the check below.
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Space); // ID 4
            QTest::keyClick(view, Qt::Key_Up);
            QTest::keyClick(view, Qt::Key_Up);
            QTest::keyClick(view, Qt::Key_Space); // ID 1
            QTest::mouseClick(part<QPushButton>(dialog, "B_OK"), Qt::LeftButton);
        });
        const std::optional<QStringList> chosen = dialog.Open();
        QCOMPARE(listed, (QStringList{"1", "2", "4", "5"})); // active rows whose NOME is not null
        // The empty title belongs to the mark column. ATIVO is in the statement but is not shown,
        // because it serves as the flag.
        QCOMPARE(titles, (QStringList{"", "ID", "NOME", "CIDADE"}));
        QVERIFY(rowsShown);
        QVERIFY(chosen.has_value());
        QCOMPARE(*chosen, (QStringList{"1", "4"}));
        QVERIFY(isReset(dialog.parametrosPesquisa));
    }

    // One row found, at the first showing or by a search: the window closes with it, marked or not.
    void oneRowFoundReturnsIt() {
        PeopleDatabase db;
        TF_PesquisaGlobal7Report dialog(db.connection());
        // The condition leaves one row and no key or click is scripted, so Open has to return by
        // itself with a row that was never marked.
        useMarked(dialog, marked + QStringLiteral(" WHERE ID = 2"));
        closeIfLeftOpen(dialog);
        QCOMPARE(dialog.Open(), std::optional<QStringList>(QStringList{"2"}));

        // The first Open reset the parameters, so they are set again to list all active people
        // before the search narrows them.
        useMarked(dialog);
        whenShown(dialog, [&] {
            auto* words = part<QLineEdit>(dialog, "Word_Search");
            typeText(words, "souza");
            // Return in the word field runs the search, whereas Return in the grid accepts the
            // dialog. The lower-case word still finds the name Souza, which is ID 2, and that
            // single hit closes the window.
            QTest::keyClick(words, Qt::Key_Return);
        });
        QCOMPARE(dialog.Open(), std::optional<QStringList>(QStringList{"2"}));
    }

    // OK with several rows and none marked gives an empty list, not "no list".
    void noneMarkedGivesEmptyList() {
        PeopleDatabase db;
        TF_PesquisaGlobal7Report dialog(db.connection());
        useMarked(dialog);
        whenShown(dialog, [&] { QTest::keyClick(grid(dialog), Qt::Key_Return); });
        // An optional that holds an empty list is not equal to std::nullopt, so this tells an
        // accepted dialog apart from a cancelled one.
        QCOMPARE(dialog.Open(), std::optional<QStringList>(QStringList{}));
    }

    // Cancel, Esc or closing the window: no list, parameters reset.
    void cancelGivesNoList_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("B_Cancela") << "B_Cancela";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close") << "close";
    }
    void cancelGivesNoList() {
        QFETCH(QString, how);
        PeopleDatabase db;
        TF_PesquisaGlobal7Report dialog(db.connection());
        useMarked(dialog);
        // Moved away from its reset value of 2, so that the isReset check fails if cancelling
        // leaves the parameters untouched.
        dialog.parametrosPesquisa.DefaultField = 3;
        whenShown(dialog, [&] {
            // Marks the first row before leaving, to show that a mark is dropped when the dialog
            // is cancelled.
            QTest::keyClick(grid(dialog), Qt::Key_Space);
            if (how == "B_Cancela")
                QTest::mouseClick(part<QPushButton>(dialog, "B_Cancela"), Qt::LeftButton);
            else if (how == "Esc")
                QTest::keyClick(part<QLineEdit>(dialog, "Word_Search"), Qt::Key_Escape);
            else
                dialog.close();
        });
        QCOMPARE(dialog.Open(), std::nullopt);
        QVERIFY(isReset(dialog.parametrosPesquisa));
    }

    // The filter boxes search at once and never close the window, even on one row; with neither ticked
    // the information box shows and the list stays.
    void filterBoxes() {
        PeopleDatabase db;
        // Must exist before Open, so that the information box is recorded in messages and can be
        // checked afterwards.
        platform::ScriptedDialogs boxes;
        TF_PesquisaGlobal7Report dialog(db.connection());
        // Up to ID 5 the only inactive person is ID 3, so showing inactive people alone gives
        // exactly one row, the case in which an ordinary search would close the window.
        dialog.parametrosPesquisa.Sql =
            QStringLiteral("SELECT ID, NOME, ATIVO FROM TULKO_PEC.PESSOA WHERE ID <= 5");
        QStringList atShow, both, inactive, neither;
        bool stayedOpen = false;
        whenShown(dialog, [&] {
            auto* ativos = part<QCheckBox>(dialog, "chkAtivos");
            auto* inativos = part<QCheckBox>(dialog, "chkInativos");
            atShow = ids(dialog);
            // The dialog opens with only Ativo ticked. The three clicks lead to both ticked, then
            // only Inativo, then neither. Each list is read straight after its click, so the
            // search must be finished when the click returns.
            QTest::mouseClick(inativos, Qt::LeftButton);
            both = ids(dialog);
            QTest::mouseClick(ativos, Qt::LeftButton);
            inactive = ids(dialog);
            QTest::mouseClick(inativos, Qt::LeftButton);
            neither = ids(dialog);
            stayedOpen = dialog.isVisible();
            dialog.reject();
        });
        dialog.Open();
        QCOMPARE(atShow, (QStringList{"1", "2", "4", "5"}));
        QCOMPARE(both, (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(inactive, QStringList{"3"});
        // The same row as before: with neither box ticked no new search runs and the previous list
        // is kept.
        QCOMPARE(neither, QStringList{"3"});
        QVERIFY(stayedOpen);
        // Exactly one message, so the two earlier clicks, which left at least one box ticked,
        // showed none.
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(boxes.messages.first().text, neitherBox);
        QCOMPARE(boxes.messages.first().icon, platform::MessageIcon::Information);
    }

    // Selected rows white on dark blue; inactive rows red, active ones not.
    void cellColours() {
        PeopleDatabase db;
        TF_PesquisaGlobal7Report dialog(db.connection());
        useMarked(dialog);
        QImage picture;
        QRect selected, inactive, active;
        whenShown(dialog, [&] {
            // Brings in the inactive people, so the rows become IDs 1, 2, 3 and so on, and row 2
            // is ID 3. Model column 2 is NOME, and row 0 is the current row and so the selected
            // one.
            QTest::mouseClick(part<QCheckBox>(dialog, "chkInativos"), Qt::LeftButton);
            QTableView* view = grid(dialog);
            const QAbstractItemModel* model = view->model();
            selected = view->visualRect(model->index(0, 2));
            inactive = view->visualRect(model->index(2, 2)); // ID 3
            active = view->visualRect(model->index(1, 2));   // ID 2
            // Taken from the viewport because visualRect gives viewport coordinates, and before
            // reject, while the grid is still on screen.
            picture = view->viewport()->grab().toImage();
            saveScreenshot(dialog, QStringLiteral("pesquisa-report.png"));
            dialog.reject();
        });
        dialog.Open();
        const qreal scale = picture.devicePixelRatio();
        auto colours = [&](const QRect& cell) {
            QList<QColor> found;
            // Cell rectangles are in logical units but the image is in device pixels. At a ratio
            // of 2, a 100 by 20 cell at (30, 0) covers 200 by 40 pixels from (60, 0).
            const QRect pixels(cell.topLeft() * scale, cell.size() * scale);
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x)
                    found << picture.pixelColor(x, y);
            return found;
        };
        // Uses thresholds instead of one exact colour, because smoothed letter edges blend with
        // the background; one clearly red pixel is enough.
        auto hasRed = [](const QList<QColor>& cs) {
            return std::any_of(cs.begin(), cs.end(),
                               [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; });
        };
        const QList<QColor> sel = colours(selected);
        // The background must fill more than half of the cell in exactly this blue; the rest is
        // left for the text and its smoothed edges.
        QVERIFY(sel.count(QColor(10, 36, 106)) > sel.size() / 2);
        // The blue background has a lightness of only (106 + 10) / 2 = 58, so a value above 200
        // can come only from the light text.
        QVERIFY(
            std::any_of(sel.begin(), sel.end(), [](QColor c) { return c.lightness() > 200; })); // white text
        QVERIFY(hasRed(colours(inactive)));
        QVERIFY(!hasRed(colours(active)));
    }

    // The marking buttons set, clear and invert every mark; on an empty list they do nothing.
    void markingButtons() {
        PeopleDatabase db;
        TF_PesquisaGlobal7Report dialog(db.connection());
        useMarked(dialog);
        QStringList afterAll, afterInvert;
        whenShown(dialog, [&] {
            // Reads the check state of the mark column from the model, one "x" or "-" per row from
            // top to bottom.
            auto checks = [&] {
                QStringList states;
                const QAbstractItemModel* model = grid(dialog)->model();
                for (int row = 0; row < model->rowCount(); ++row)
                    states << (model->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() ==
                                       Qt::Checked
                                   ? "x"
                                   : "-");
                return states;
            };
            QTest::mouseClick(part<QToolButton>(dialog, "b_SelecionarTodos"), Qt::LeftButton);
            afterAll = checks();
            // Clears all marks first, so that ID 2 is the only one marked when the selection is
            // inverted: "- x - -" becomes "x - x x".
            QTest::mouseClick(part<QToolButton>(dialog, "b_DesmarcarTodos"), Qt::LeftButton);
            QTest::keyClick(grid(dialog), Qt::Key_Down);
            QTest::keyClick(grid(dialog), Qt::Key_Space); // ID 2
            QTest::mouseClick(part<QToolButton>(dialog, "b_InverterSelecao"), Qt::LeftButton);
            afterInvert = checks();
            QTest::keyClick(grid(dialog), Qt::Key_Return);
        });
        QCOMPARE(dialog.Open(), std::optional<QStringList>(QStringList{"1", "4", "5"}));
        QCOMPARE(afterAll, (QStringList{"x", "x", "x", "x"}));
        QCOMPARE(afterInvert, (QStringList{"x", "-", "x", "x"}));

        platform::ScriptedDialogs boxes;
        // No person has such an ID, so the list is empty. An empty list does not close the window
        // by itself, hence the reject after the clicks.
        useMarked(dialog, marked + QStringLiteral(" WHERE ID > 99"));
        whenShown(dialog, [&] {
            for (const char* name : {"b_SelecionarTodos", "b_DesmarcarTodos", "b_InverterSelecao"})
                QTest::mouseClick(part<QToolButton>(dialog, name), Qt::LeftButton);
            dialog.reject();
        });
        dialog.Open();
        QVERIFY(boxes.messages.isEmpty());
    }

    // A double click marks the current row and accepts.
    void doubleClickMarksAndAccepts() {
        PeopleDatabase db;
        TF_PesquisaGlobal7Report dialog(db.connection());
        useMarked(dialog);
        whenShown(dialog, [&] {
            QTableView* view = grid(dialog);
            // Sent to the viewport, which is where an item view receives its mouse events. Row 2
            // of 1, 2, 4, 5 is ID 4, and nothing else is marked.
            doubleClick(view->viewport(), view->visualRect(view->model()->index(2, 2)).center());
        });
        QCOMPARE(dialog.Open(), std::optional<QStringList>(QStringList{"4"}));
    }

    // A second use with more columns shows them all; the list-only single selection returns the current
    // row (an empty text for an empty list).
    void singleSelectionAndMoreColumns() {
        PeopleDatabase db;
        TF_PesquisaGlobal7Report dialog(db.connection());
        // Counted from zero in the statement's columns, so 1 is NOME and the result is a name, not
        // an ID.
        dialog.ResultField = 1;
        dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT ID, NOME FROM TULKO_PEC.PESSOA");
        QStringList firstTitles, secondTitles;
        whenShown(dialog, [&] {
            firstTitles = shownTitles(grid(dialog));
            // Moves from ID 1 to ID 2. Nothing is marked here; in single selection the current row
            // alone decides the result.
            QTest::keyClick(grid(dialog), Qt::Key_Down);
            QTest::keyClick(grid(dialog), Qt::Key_Return);
        });
        QCOMPARE(dialog.Open(), std::optional<QStringList>(QStringList{"Souza"}));
        QCOMPARE(firstTitles, (QStringList{"ID", "NOME"}));

        // Ten columns after a listing of two, on the same dialog, so columns left over from the
        // first use would show up in the titles.
        useMarked(dialog,
                  QStringLiteral("SELECT 0 AS SEL, ID, NOME, CIDADE, ID * 2 AS DOBRO, ID * 3 AS TRIPLO, "
                                 "1 AS C6, 2 AS C7, 3 AS C8, 4 AS C9 FROM TULKO_PEC.PESSOA"));
        whenShown(dialog, [&] {
            secondTitles = shownTitles(grid(dialog));
            dialog.reject();
        });
        dialog.Open();
        QCOMPARE(secondTitles,
                 (QStringList{"", "ID", "NOME", "CIDADE", "DOBRO", "TRIPLO", "C6", "C7", "C8", "C9"}));

        // The reset after the previous Open switched multi-selection off again, so this run is
        // single selection without saying so.
        dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT ID, NOME FROM TULKO_PEC.PESSOA WHERE ID > 99");
        whenShown(dialog, [&] { QTest::mouseClick(part<QPushButton>(dialog, "B_OK"), Qt::LeftButton); });
        // One empty text, unlike multi-selection, where accepting with nothing marked gives a list
        // with no entries.
        QCOMPARE(dialog.Open(), std::optional<QStringList>(QStringList{QString()}));
    }

    // ATIVO anywhere in the statement names the flag column; a statement whose columns have no such
    // column gets no flag row rather than failing every search.
    void flagColumnFoundInTheStatement() {
        PeopleDatabase db;
        TF_PesquisaGlobal7Report dialog(db.connection());
        // The statement's text has ATIVO only inside the literal 'INATIVO', yet SELECT * does
        // return a column of that name, so the flag row appears.
        dialog.parametrosPesquisa.Sql =
            QStringLiteral("SELECT * FROM TULKO_PEC.PESSOA WHERE CIDADE <> 'INATIVO'");
        QStringList offered, listed;
        bool flagRow = false;
        whenShown(dialog, [&] {
            offered = offeredFields(part<QComboBox>(dialog, "ComboBox1"));
            flagRow = !part<QWidget>(dialog, "pnlAtivo")->isHidden();
            listed = columnTexts(grid(dialog), 1);
            dialog.reject();
        });
        dialog.Open();
        QVERIFY(flagRow);
        QCOMPARE(offered, (QStringList{"ID", "NOME", "CIDADE"}));
        QCOMPARE(listed, (QStringList{"1", "2", "4"})); // active, CIDADE not null, NOME not null

        // Here the text contains ATIVO within the alias NOME_INATIVO, but no result column is
        // called ATIVO, so there must be no flag row.
        dialog.parametrosPesquisa.Sql =
            QStringLiteral("SELECT ID, NOME AS NOME_INATIVO FROM TULKO_PEC.PESSOA");
        whenShown(dialog, [&] {
            flagRow = !part<QWidget>(dialog, "pnlAtivo")->isHidden();
            listed = columnTexts(grid(dialog), 1);
            dialog.reject();
        });
        dialog.Open();
        QVERIFY(!flagRow);
        // Without a flag condition ID 3 and ID 6 are listed too; ID 7 is still missing because its
        // NOME is null.
        QCOMPARE(listed, (QStringList{"1", "2", "3", "4", "5", "6"}));
    }

    // A flag name in lower case drives the flag row, the condition and the red text, and its field stays
    // offered and shown.
    void lowerCaseFlagName() {
        PeopleDatabase db;
        TF_PesquisaGlobal7Report dialog(db.connection());
        dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT ID, NOME, ATIVO FROM TULKO_PEC.PESSOA");
        // Differs from the column name only in case. When the flag is found as ATIVO its field is
        // left out of the combo box and the grid; with this spelling it stays in both.
        dialog.parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ativo");
        QStringList offered, titles, atShow;
        QImage picture;
        QRect inactive;
        whenShown(dialog, [&] {
            offered = offeredFields(part<QComboBox>(dialog, "ComboBox1"));
            titles = shownTitles(grid(dialog));
            atShow = ids(dialog);
            QTest::mouseClick(part<QCheckBox>(dialog, "chkInativos"), Qt::LeftButton);
            // Read after the click on Inativo, when row 2 has become ID 3; before it, row 2 was ID
            // 4.
            inactive = grid(dialog)->visualRect(grid(dialog)->model()->index(2, 2));
            picture = grid(dialog)->viewport()->grab().toImage();
            dialog.reject();
        });
        dialog.Open();
        QCOMPARE(offered, (QStringList{"ID", "NOME", "ATIVO"}));
        QCOMPARE(titles, (QStringList{"ID", "NOME", "ATIVO"}));
        QCOMPARE(atShow, (QStringList{"1", "2", "4", "5"}));
        const QPoint centre = inactive.center() * picture.devicePixelRatio();
        bool red = false;
        // Walks one pixel line through the middle of the row across the whole picture and stops at
        // the first red pixel, so text in any cell of that row counts.
        for (int x = 0; x < picture.width() && !red; ++x) {
            const QColor c = picture.pixelColor(x, centre.y());
            red = c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
        QVERIFY(red);
    }

    // Failures inside Open or while the list is built give no list and no message, and reset the
    // parameters.
    void failuresGiveNoList_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("resultField");
        QTest::newRow("statement fails") << "SELECT * FROM NADA" << 0;
        // Twelve columns, SEL and A to K, while the ten-column statement in
        // singleSelectionAndMoreColumns is accepted.
        QTest::newRow("too many columns")
            << "SELECT 0 SEL, 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J, 11 K" << 0;
        // The statement has five columns, 0 to 4, so 7 points past the last one.
        QTest::newRow("result field outside") << marked << 7;
    }
    void failuresGiveNoList() {
        QFETCH(QString, sql);
        QFETCH(int, resultField);
        PeopleDatabase db;
        platform::ScriptedDialogs boxes;
        TF_PesquisaGlobal7Report dialog(db.connection());
        useMarked(dialog, sql);
        dialog.ResultField = resultField;
        whenShown(dialog, [&] {
            // Marks a row and accepts, so a run that gets as far as the window would have a result
            // to return if the failure went unnoticed.
            QTest::keyClick(grid(dialog), Qt::Key_Space);
            QTest::keyClick(grid(dialog), Qt::Key_Return);
        });
        QCOMPARE(dialog.Open(), std::nullopt);
        QVERIFY(isReset(dialog.parametrosPesquisa));
        QVERIFY(boxes.messages.isEmpty());
    }

    // No field chosen: the first search shows a clear error and the list stays unfiltered.
    void noFieldChosen() {
        PeopleDatabase db;
        platform::ScriptedDialogs boxes;
        TF_PesquisaGlobal7Report dialog(db.connection());
        useMarked(dialog);
        dialog.parametrosPesquisa.DefaultField = 0;
        // Stays at -1 if the window is never shown, so the row check cannot pass by accident.
        int rows = -1;
        whenShown(dialog, [&] {
            rows = grid(dialog)->model()->rowCount();
            dialog.reject();
        });
        dialog.Open();
        // All seven people, including the inactive ones and the one with a null NOME, which shows
        // that neither the flag nor the search condition was applied.
        QCOMPARE(rows, 7);
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(boxes.messages.first().text, QStringLiteral("Escolha o campo da pesquisa!"));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPesquisaGlobal7Report)
#include "test_pesquisaglobal7report.moc"
