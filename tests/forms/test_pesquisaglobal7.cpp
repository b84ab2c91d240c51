// The search dialog, driven with real keys and clicks on a small database of people.
#include "forms/pesquisaglobal7.h"
#include "forms/pesquisasql.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "test_pesquisafixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace pesquisatest;

namespace {

// Drives the modal search dialog over a table of seven people and checks what it lists, what it
// returns and which errors it raises. Each test builds a PeopleDatabase, which recreates the
// table, then queues its steps with whenShown before calling Open, because Open returns only after
// the dialog is closed. The steps type, click and store what they see in local variables, which
// are mostly compared once Open has returned. Fields and operators are passed to Open as positions
// counted from 1.
const QString people = QStringLiteral("SELECT ID, NOME, CIDADE FROM TULKO_PEC.PESSOA");
// An operator number in the form Open expects, counted from 1 as operatorPosition's results are.
constexpr int contendo = 3;

// A name missing from the list gives -1 + 1 = 0, which the dialog treats as no operator chosen. A
// misspelt operator in a test row would therefore end in the dialog's error and not in a wrong
// search.
int operatorPosition(const QString& operador) {
    return static_cast<int>(forms::operadores().indexOf(operador)) + 1;
}

// A caller's statement with the rows' addresses under the name ROWID: Oracle's and the embedded database's
// own column; the server engine has none of that name, and its callers name its own so.
QString withRowid(QString sql) {
    // Every occurrence of ROWID is replaced, so the word may stand only in the select list.
    // "SELECT ID, ROWID, NOME" becomes "SELECT ID, CTID AS ROWID, NOME", which keeps the column's
    // position and name.
    return currentEngine() == Engine::Server
               ? sql.replace(QStringLiteral("ROWID"), QStringLiteral("CTID AS ROWID"))
               : sql;
}

} // namespace

class TestPesquisaGlobal7 : public QObject {
    Q_OBJECT

private slots:
    // Rows added here are global data: Qt Test runs each test of the class once per row, combined
    // with the test's own rows.
    void initTestCase_data() { addEngineRows(); }
    // Must happen here, while the application still runs: the databases are static and would
    // otherwise outlive it.
    void cleanupTestCase() { PeopleDatabase::releaseSharedDatabases(); }

    // Each operator and letter-case rule on NOME; one row found closes the window with it, more stay
    // listed with the first one current.
    void search_data() {
        // The field is a position in the people statement: 2 is NOME, 3 is CIDADE. The ids are the
        // rows expected in list order, and their number also decides whether the window closes.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        const QString upper = QStringLiteral("RadioMaiuscula");
        // clang-format off
        QTest::newRow("contendo") << 2 << "Contendo" << upper << "silva" << QStringList{"1", "3"};
        QTest::newRow("iniciado") << 2 << "Iniciado" << upper << "s" << QStringList{"1", "2"};
        QTest::newRow("finalizado") << 2 << "Finalizado" << upper << "SILVA" << QStringList{"1", "3"};
        // Equality compares the whole name, so "José da Silva" drops out and the single row left
        // closes the window.
        QTest::newRow("= one row closes") << 2 << "=" << upper << "silva" << QStringList{"1"};
        // Under the upper-case rule the text is "C", and only "100% BOI" and "BOI_GORDO" sort
        // before it. Row 7 has no name and satisfies no comparison.
        QTest::newRow("<") << 2 << "<" << upper << "c" << QStringList{"5", "6"};
        QTest::newRow("<=") << 2 << "<=" << upper << "boi_gordo" << QStringList{"5", "6"};
        // "SOUZA" is the greatest name in the table, so nothing lies above it, while >= in the
        // next row finds exactly that one.
        QTest::newRow("> none") << 2 << ">" << upper << "souza" << QStringList{};
        QTest::newRow(">=") << 2 << ">=" << upper << "souza" << QStringList{"2"};
        // Row 7 is absent as well as row 1: a null name is not unequal to a text in SQL.
        QTest::newRow("<>") << 2 << "<>" << upper << "silva" << QStringList{"2", "3", "4", "5", "6"};
        // Typed capitals find "Silva", so the rule has to convert both the text and the column.
        QTest::newRow("minúsculas")
            << 2 << "Contendo" << "RadioMinuscula" << "SILVA" << QStringList{"1", "3"};
        // Nothing is converted under this rule, and no name contains "silva" with a small s. The
        // next row shows that the exact spelling does find both.
        QTest::newRow("idêntico, other case")
            << 2 << "Contendo" << "RadioIdentico" << "silva" << QStringList{};
        QTest::newRow("idêntico") << 2 << "Contendo" << "RadioIdentico" << "Silva" << QStringList{"1", "3"};
        QTest::newRow("quote literal") << 2 << "Contendo" << upper << "d'á" << QStringList{"4"};
        // As a wildcard the sign would match all six names; taken literally it is found only in
        // "100% Boi". The underscore in the next row works the same way with "Boi_Gordo".
        QTest::newRow("percent literal") << 2 << "Contendo" << upper << "%" << QStringList{"5"};
        QTest::newRow("underscore literal") << 2 << "Contendo" << upper << "_" << QStringList{"6"};
        // Even an empty text puts a condition on the field: the six names are listed, and row 7,
        // whose name is null, is not.
        QTest::newRow("empty text drops nulls")
            << 2 << "Contendo" << upper << "" << QStringList{"1", "2", "3", "4", "5", "6"};
        // If the quotes ended the literal, the OR would hold for every row. As plain text it
        // equals no name, so the list is empty.
        QTest::newRow("text cannot change the statement")
            << 2 << "=" << upper << "x' OR '1'='1" << QStringList{};
        // Every letter changes case, accented ones included.
        QTest::newRow("accented, upper") << 3 << "Contendo" << upper << "são" << QStringList{"3"};
        // The stored city is "ÉVORA", so this finds it only if É is turned into é on the database
        // side too.
        QTest::newRow("accented, lower")
            << 3 << "Contendo" << "RadioMinuscula" << "évora" << QStringList{"7"};
        QTest::newRow("accented, name") << 2 << "Iniciado" << upper << "josé" << QStringList{"3"};
        // clang-format on
    }
    void search() {
        QFETCH(int, field);
        QFETCH(QString, operador);
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        PeopleDatabase db;
        TF_PesquisaGlobal7 dialog(db.connection());
        QStringList listed;
        bool stayedOpen = false;
        QModelIndex current;
        // Queued before Open, which blocks until the dialog is closed. A QCOMPARE that fails in
        // here leaves only these steps, not the test function; the dialog then stays open until
        // closeIfLeftOpen rejects it.
        whenShown(dialog, [&] {
            auto* words = part<QLineEdit>(dialog, "Word_Search");
            QCOMPARE(QApplication::focusWidget(), words);
            // The click on the rule comes before the typing, and typeText sends its keys straight
            // to the field.
            QTest::mouseClick(part<QRadioButton>(dialog, rule.toLatin1().constData()), Qt::LeftButton);
            typeText(words, text);
            QTest::keyClick(words, Qt::Key_Return);
            // A single match accepts the dialog during this key stroke. The grid is then not
            // looked at, and the result is checked after Open.
            stayedOpen = dialog.isVisible();
            if (!stayedOpen)
                return;
            auto* grid = part<QTableView>(dialog, "DBGrid1");
            listed = columnTexts(grid, 0);
            current = grid->currentIndex();
            // With no match or several, the search hands the focus to the grid, and Escape there
            // closes the window without a result.
            QCOMPARE(QApplication::focusWidget(), grid);
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        const QVariant result = dialog.Open(people, 1, field, operatorPosition(operador), pgWordSearch, {});
        // Both an empty list and a list of several rows keep the window open; only exactly one
        // match closes it.
        QCOMPARE(stayedOpen, ids.size() != 1);
        if (ids.size() == 1) {
            QCOMPARE(result.toString(), ids.first());
            return;
        }
        QVERIFY(result.isNull());
        QCOMPARE(listed, ids);
        // An empty list has no current row, written as -1; otherwise the first row must be
        // current.
        QCOMPARE(current.isValid() ? current.row() : -1, ids.isEmpty() ? -1 : 0);
    }

    // A sort keeps the search condition and a search keeps the sort; the order field orders at first.
    void sortAndSearchKeepEachOther() {
        // The search and the sort both reload the list, so each must carry the other's part along.
        // The sequence search, sort, search checks both directions within one use of the dialog.
        PeopleDatabase db;
        TF_PesquisaGlobal7 dialog(db.connection());
        QStringList afterSearch, afterSort, afterSecondSearch;
        whenShown(dialog, [&] {
            auto* words = part<QLineEdit>(dialog, "Word_Search");
            auto* grid = part<QTableView>(dialog, "DBGrid1");
            typeText(words, "o");
            QTest::keyClick(words, Qt::Key_Return);
            afterSearch = columnTexts(grid, 0);
            QHeaderView* header = grid->horizontalHeader();
            // The point lies five pixels inside the title of column 1, NOME, at half the header's
            // height. The click goes to the viewport because that is the widget which receives a
            // header's mouse events.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
            afterSort = columnTexts(grid, 0);
            // Selecting the old text lets the typed "s" replace it; otherwise the search would be
            // for "os" or "so".
            words->selectAll();
            typeText(words, "s");
            QTest::keyClick(words, Qt::Key_Return);
            afterSecondSearch = columnTexts(grid, 0);
            saveScreenshot(dialog, QStringLiteral("pesquisa.png"));
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        QVERIFY(dialog.Open(people, 1, 2, contendo, pgWordSearch, {}).isNull());
        QCOMPARE(afterSearch, (QStringList{"2", "3", "5", "6"}));
        // The same four rows as before, now by name: "100% Boi", "Boi_Gordo", "José da Silva",
        // "Souza".
        QCOMPARE(afterSort, (QStringList{"5", "6", "3", "2"}));
        // A different set of rows, still by name: "José da Silva", "Silva", "Souza". In table
        // order it would be 1, 2, 3.
        QCOMPARE(afterSecondSearch, (QStringList{"3", "1", "2"}));

        QStringList ordered;
        // The second use of the same dialog starts without the earlier condition and sort: all
        // seven cities are listed, in the order given to Open.
        whenShown(dialog, [&] {
            ordered = columnTexts(part<QTableView>(dialog, "DBGrid1"), 2);
            dialog.reject();
        });
        // The order field is passed with blanks around it, which must not keep it from being used.
        // The accented "ÉVORA" comes after "São Paulo", and the null city, shown as empty text,
        // comes last.
        dialog.Open(people, 1, 2, contendo, pgWordSearch, QStringLiteral(" CIDADE "));
        QCOMPARE(ordered,
                 (QStringList{"Cascavel", "Curitiba", "Londrina", "Maringá", "São Paulo", "ÉVORA", ""}));
    }

    // A ROWID column is neither shown nor offered but counts in the positions.
    void rowidHiddenButCounted() {
        // The hidden column makes positions in the statement differ from positions in the field
        // list, so the test gives Open one position on the hidden column and one behind it.
        PeopleDatabase db;
        TF_PesquisaGlobal7 dialog(db.connection());
        QStringList offered, titles;
        QString chosen;
        whenShown(dialog, [&] {
            auto* fields = part<QComboBox>(dialog, "ComboBox1");
            offered = offeredFields(fields);
            chosen = fields->currentText().toUpper();
            titles = shownTitles(part<QTableView>(dialog, "DBGrid1"));
            auto* words = part<QLineEdit>(dialog, "Word_Search");
            typeText(words, "londrina");
            QTest::keyClick(words, Qt::Key_Return);
        });
        // Positions count ROWID: 2 is the hidden column itself and is returned, and 4 is CIDADE,
        // although it is the third field offered. The statement already has a WHERE, so the search
        // condition has to work together with it.
        const QVariant result = dialog.Open(
            withRowid(QStringLiteral("SELECT ID, ROWID, NOME, CIDADE FROM TULKO_PEC.PESSOA WHERE ID > 1")), 2,
            4, operatorPosition("="), pgWordSearch, {});
        QCOMPARE(offered, (QStringList{"ID", "NOME", "CIDADE"}));
        QCOMPARE(titles, (QStringList{"ID", "NOME", "CIDADE"}));
        QCOMPARE(chosen, QStringLiteral("CIDADE"));
        // The address of Souza's row, the second one written.
        QCOMPARE(result.toString(),
                 currentEngine() == Engine::Server ? QStringLiteral("(0,2)") : QStringLiteral("2"));
    }

    // No field or no operator chosen: a clear error in the error box; the list and the window stay.
    void noChoiceGivesClearError_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("defaultField");
        QTest::addColumn<int>("defaultOperator");
        QTest::addColumn<QString>("message");
        QTest::newRow("field 0") << people << 0 << contendo << "Escolha o campo da pesquisa!";
        // Position 1 is the ROWID column, which is not among the offered fields, so no field is
        // chosen, just as with position 0.
        QTest::newRow("field on ROWID") << "SELECT ROWID, ID, NOME FROM TULKO_PEC.PESSOA" << 1 << contendo
                                        << "Escolha o campo da pesquisa!";
        QTest::newRow("operator 0") << people << 2 << 0 << "Escolha o operador da pesquisa!";
    }
    void noChoiceGivesClearError() {
        QFETCH(QString, sql);
        QFETCH(int, defaultField);
        QFETCH(int, defaultOperator);
        QFETCH(QString, message);
        PeopleDatabase db;
        // Takes the place of the real error box, which would otherwise wait for someone to close
        // it, and keeps its text and icon for the checks below.
        platform::ScriptedDialogs boxes;
        TF_PesquisaGlobal7 dialog(db.connection());
        int rowsAfter = -1;
        bool stayedOpen = false;
        whenShown(dialog, [&] {
            auto* words = part<QLineEdit>(dialog, "Word_Search");
            typeText(words, "silva");
            // F3 starts the search from the text field, as Enter does in the other tests.
            QTest::keyClick(words, Qt::Key_F3);
            rowsAfter = part<QTableView>(dialog, "DBGrid1")->model()->rowCount();
            stayedOpen = dialog.isVisible();
            dialog.reject();
        });
        dialog.Open(withRowid(sql), 1, defaultField, defaultOperator, pgWordSearch, {});
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(boxes.messages.first().text, message);
        QCOMPARE(boxes.messages.first().icon, platform::MessageIcon::Critical);
        // All seven rows are still there, so the choice is checked before the list is touched.
        QCOMPARE(rowsAfter, 7);
        QVERIFY(stayedOpen);
    }

    // Enter in the grid is OK and returns the current row; OK on an empty list returns Null.
    void okReturnsCurrentRow() {
        PeopleDatabase db;
        TF_PesquisaGlobal7 dialog(db.connection());
        whenShown(dialog, [&] {
            auto* grid = part<QTableView>(dialog, "DBGrid1");
            // The search field has the focus when the window opens, so the grid needs it before
            // the arrow keys. Two steps down from the first row reach the third, and result field
            // 2 gives its name.
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QCOMPARE(dialog.Open(people, 2, 2, contendo, pgWordSearch, {}).toString(),
                 QStringLiteral("José da Silva"));

        whenShown(dialog, [&] {
            // The condition ID > 99 leaves the list empty, so OK has no current row to read from.
            QCOMPARE(part<QTableView>(dialog, "DBGrid1")->model()->rowCount(), 0);
            QTest::mouseClick(part<QPushButton>(dialog, "B_OK"), Qt::LeftButton);
        });
        const QVariant empty =
            dialog.Open(people + QStringLiteral(" WHERE ID > 99"), 1, 2, contendo, pgWordSearch, {});
        // An invalid QVariant stands for the database's Null here; a valid but empty value would
        // not pass.
        QVERIFY(!empty.isValid());
    }

    // The list-only style: no search row, F3 does nothing, the grid has the focus; a double click is OK.
    void listOnlyStyle() {
        PeopleDatabase db;
        TF_PesquisaGlobal7 dialog(db.connection());
        bool searchHidden = false;
        int rowsAfterF3 = -1;
        whenShown(dialog, [&] {
            auto* grid = part<QTableView>(dialog, "DBGrid1");
            // isHidden tells whether a widget was itself hidden, whatever the state of its
            // parents. The action is checked as well because F3 could trigger it even with the
            // button out of sight.
            searchHidden = part<QWidget>(dialog, "Panel1")->isHidden() &&
                           part<QWidget>(dialog, "B_Localiza")->isHidden() &&
                           !part<QAction>(dialog, "Localizar1")->isEnabled();
            QCOMPARE(QApplication::focusWidget(), grid);
            QTest::keyClick(grid, Qt::Key_F3);
            rowsAfterF3 = grid->model()->rowCount();
            // Row 3 counted from 0 is the person with ID 4. The click lands in the name column,
            // but the value returned comes from result field 1, so any cell of the row would do.
            const QRect cell = grid->visualRect(grid->model()->index(3, 1));
            doubleClick(grid->viewport(), cell.center());
        });
        QCOMPARE(dialog.Open(people, 1, 2, contendo, pgSingle, {}).toInt(), 4);
        QVERIFY(searchHidden);
        QCOMPARE(dialog.tag(), 0);
        QCOMPARE(rowsAfterF3, 7);
    }

    // The search text and the letter-case rule carry over to the next use, which opens unfiltered; the
    // search button follows the text.
    void nextUseKeepsTextAndRule() {
        PeopleDatabase db;
        TF_PesquisaGlobal7 dialog(db.connection());
        // Both start with the value opposite to the expected one, so the checks fail if the steps
        // never ran.
        bool enabledEmpty = true, enabledTyped = false;
        whenShown(dialog, [&] {
            auto* words = part<QLineEdit>(dialog, "Word_Search");
            auto* button = part<QPushButton>(dialog, "B_Localiza");
            enabledEmpty = button->isEnabled();
            QTest::mouseClick(part<QRadioButton>(dialog, "RadioIdentico"), Qt::LeftButton);
            typeText(words, "Silva");
            enabledTyped = button->isEnabled();
            // "Silva" under the exact rule matches rows 1 and 3, so the window stays open and is
            // then left with Escape.
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(words, Qt::Key_Escape);
        });
        dialog.Open(people, 1, 2, contendo, pgWordSearch, {});
        QVERIFY(!enabledEmpty);
        QVERIFY(enabledTyped);

        int rowsAtShow = -1;
        QStringList found;
        whenShown(dialog, [&] {
            auto* words = part<QLineEdit>(dialog, "Word_Search");
            auto* grid = part<QTableView>(dialog, "DBGrid1");
            rowsAtShow = grid->model()->rowCount();
            // The kept text is fully selected, so typing replaces it at once while F3 can repeat
            // it.
            QCOMPARE(words->selectedText(), QStringLiteral("Silva"));
            QVERIFY(part<QPushButton>(dialog, "B_Localiza")->isEnabled());
            QVERIFY(part<QRadioButton>(dialog, "RadioIdentico")->isChecked());
            // Nothing is typed in this use. Finding rows 1 and 3 shows that the search ran with
            // the text and rule kept from the first use.
            QTest::keyClick(grid, Qt::Key_F3);
            found = columnTexts(grid, 0);
            dialog.reject();
        });
        dialog.Open(people, 1, 2, contendo, pgWordSearch, {});
        // The kept text is not applied on opening: all seven rows are listed until a search is
        // asked for.
        QCOMPARE(rowsAtShow, 7);
        QCOMPARE(found, (QStringList{"1", "3"}));
    }

    // A database error of a search goes to the error box and leaves the list closed, the window open.
    void searchErrorLeavesWindowOpen() {
        PeopleDatabase db;
        platform::ScriptedDialogs boxes;
        TF_PesquisaGlobal7 dialog(db.connection());
        int rowsAfter = -1;
        bool stayedOpen = false;
        bool cursorRestored = false;
        whenShown(dialog, [&] {
            // The table goes after the dialog has loaded its list, so opening succeeds and only
            // the reload made by the search fails.
            db.run(QStringLiteral("DROP TABLE TULKO_PEC.PESSOA"));
            auto* words = part<QLineEdit>(dialog, "Word_Search");
            QTest::keyClick(words, Qt::Key_Return);
            rowsAfter = part<QTableView>(dialog, "DBGrid1")->model()->rowCount();
            stayedOpen = dialog.isVisible();
            // An override cursor left behind by the failed search would stay over the whole
            // application, so it must be gone by the time the error has been shown.
            cursorRestored = QApplication::overrideCursor() == nullptr;
            dialog.reject();
        });
        QVERIFY(dialog.Open(people, 1, 2, contendo, pgWordSearch, {}).isNull());
        QCOMPARE(boxes.messages.size(), 1);
        // Only the table's name is looked for, in either case, because the wording of the message
        // and the case of the name depend on the engine.
        QVERIFY(boxes.messages.first().text.contains(QStringLiteral("PESSOA"), Qt::CaseInsensitive));
        QCOMPARE(rowsAfter, 0);
        QVERIFY(stayedOpen);
        QVERIFY(cursorRestored);
    }

    // OK after a search or a sort that failed: the list stayed closed, so the result field lies outside
    // it, and the caller gets the same error as for a field the result does not have.
    void okAfterAFailedReload_data() {
        QTest::addColumn<bool>("sort");
        QTest::newRow("search") << false;
        QTest::newRow("sort") << true;
    }
    void okAfterAFailedReload() {
        QFETCH(bool, sort);
        PeopleDatabase db;
        platform::ScriptedDialogs boxes;
        TF_PesquisaGlobal7 dialog(db.connection());
        whenShown(dialog, [&] {
            // Dropping the table makes the next reload fail, whichever way it is started. The
            // row's flag picks the header click or the Enter in the search field.
            db.run(QStringLiteral("DROP TABLE TULKO_PEC.PESSOA"));
            auto* grid = part<QTableView>(dialog, "DBGrid1");
            if (sort) {
                QHeaderView* header = grid->horizontalHeader();
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                  QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
            } else {
                QTest::keyClick(part<QLineEdit>(dialog, "Word_Search"), Qt::Key_Return);
            }
            // Enter in the grid is OK, here with the list closed. The dialog closes, and Open then
            // looks for result field 1 in a result without columns.
            QTest::keyClick(grid, Qt::Key_Return);
        });
        // Stays empty if Open does not throw, and the comparison below then fails.
        QString error;
        try {
            dialog.Open(people, 1, 2, contendo, pgWordSearch, {});
        } catch (const platform::Error& e) {
            error = e.message();
        }
        QCOMPARE(error, QStringLiteral("O campo de retorno 1 não existe no resultado da pesquisa!"));
        QCOMPARE(boxes.messages.size(), 1); // the failed reload's own box
    }

    // The connection is asked for at each use: the module creates the dialog before it connects.
    void connectionAskedAtEachUse() {
        PeopleDatabase db;
        QSqlDatabase current;
        // The dialog gets a function instead of a connection. At this point current is still an
        // invalid connection, so creating the dialog must not need one; the real connection is
        // assigned just below.
        TF_PesquisaGlobal7 dialog([&current] { return current; });
        current = db.connection();
        whenShown(dialog, [&] { QTest::keyClick(part<QTableView>(dialog, "DBGrid1"), Qt::Key_Return); });
        QCOMPARE(dialog.Open(people, 2, 2, contendo, pgWordSearch, {}).toString(), QStringLiteral("Silva"));
        // A default-made QSqlDatabase is invalid. The same dialog worked a moment ago, so the
        // error shows that it asks again and keeps no earlier connection.
        current = QSqlDatabase();
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError,
                                 dialog.Open(people, 2, 2, contendo, pgWordSearch, {}));
    }

    // Errors for the caller: the statement fails before the window shows; a result field outside the
    // columns fails after OK.
    void callerErrors() {
        PeopleDatabase db;
        TF_PesquisaGlobal7 dialog(db.connection());
        bool shown = false;
        // A plain timer takes the place of whenShown, which would wait for a window that must
        // never appear. If the dialog did open, this would record it and close it, so the test
        // could not hang.
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.isVisible();
            dialog.reject();
        });
        QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, dialog.Open(QStringLiteral("SELECT * FROM NADA"), 1,
                                                                      1, contendo, pgWordSearch, {}));
        // Open threw without letting the timer fire, so it is still queued. Running it here sets
        // shown and keeps it from rejecting the dialog in the next use.
        QCoreApplication::processEvents();
        QVERIFY(!shown);

        whenShown(dialog, [&] { dialog.accept(); });
        // The statement has three columns, so field 4 does not exist. The list loads and the
        // window shows, and the error comes only once the steps have accepted the dialog.
        QVERIFY_THROWS_EXCEPTION(platform::Error, dialog.Open(people, 4, 2, contendo, pgWordSearch, {}));
    }
};

QTEST_MAIN(TestPesquisaGlobal7)
#include "test_pesquisaglobal7.moc"
