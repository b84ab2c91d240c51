#pragma once

#include "forms/pesquisasql.h"
#include "platform/query.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QVBoxLayout;

namespace forms {

class ResultModel;

// What the two search dialogs share: the toolbar, the search row, the grid over the result in memory, the
// context menus and their keys, and the search condition.
//
// Keys follow the menus, before the focused control sees them: F3 is "&Localizar", Enter in the search
// text searches and then focuses the grid, Enter anywhere else is "OK", Esc is "Cancela". Every event
// handler runs guarded: its error goes to the application's standard error box and the window stays open.
class SearchDialog : public QDialog {
    Q_OBJECT

public:
    // Where a use of the dialog finds its connection. Asked at each use: the module's session connection
    // does not exist yet when the dialogs are created, and is made anew when its driver changes.
    using ConnectionSource = std::function<QSqlDatabase()>;

    // The predicate text for callers that build their own conditions (see forms::Predicado).
    static QString Predicado(const QString& operador, const QString& valor) {
        return forms::Predicado(operador, valor);
    }

protected:
    SearchDialog(ConnectionSource connection, const QString& gridName, QWidget* parent);
    ~SearchDialog() override;

    // Binds the query to the connection for one use; endUse lets it go, so that no connection is held
    // between uses.
    void beginUse();
    void endUse();

    // The search (B_LocalizaClick) of the dialog.
    virtual void search() = 0;
    // After each load of the result: the dialog's own column settings.
    virtual void resultOpened() {}

    // The condition of the search row, checked before anything changes (throws for no field or operator).
    Condition condition() const;
    // Runs the query and loads its whole result into the grid; on failure the list stays closed and the
    // error propagates. The first row becomes current.
    void reload();
    // The first row current, in the first column shown (nothing for an empty list).
    void selectFirstRow();
    // A search that found exactly one row closes the window with it; with more, the first row is current.
    void applySingleRowRule();
    // Offers the search row (word search) or only the list.
    void offerSearch(bool on);
    // Fills the field list and chooses the entries at the given 0-based positions (none when outside).
    void chooseField(int position);
    void chooseOperator(int position);

    int currentRow() const; // -1 when the list is empty

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    ConnectionSource connectionSource;
    platform::Query query;
    ResultModel* model = nullptr;

    QFrame* toolBar = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_Cancela = nullptr;
    QPushButton* B_Localiza = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* Panel5 = nullptr;
    QVBoxLayout* searchColumn = nullptr; // Panel5's layout, below the field, operator and text
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QTableView* grid = nullptr;
    QVBoxLayout* windowLayout = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* menuLocalizar = nullptr; // PopupMenu1 "&Localizar"
    QAction* menuOK = nullptr;
    QAction* menuCancela = nullptr;
    QAction* menuLocalizarTexto = nullptr; // PopupMenu2 "Localizar"

private:
    void buildToolBar();
    void buildSearchRow();
    void buildGrid(const QString& gridName);
    void buildMenus();
    void searchFromText();
};

// The hourglass for the length of a scope, restored also on failure.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace forms
