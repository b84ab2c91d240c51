#pragma once

#include "forms/pesquisabase.h"
#include "forms/pesquisatypes.h"

#include <QStringList>

#include <optional>

class QCheckBox;
class QToolButton;

// The lookup window ("Pesquisa ") for choosing several rows at once. The caller fills
// parametrosPesquisa and calls Open; the window runs the caller's SELECT, searches it like the search
// dialog, lets the operator mark rows in a check-box column and limit the list to active or inactive rows
// of a flag column (inactive rows in red), and returns the chosen values as texts.
//
// The caller's statement: in multi-selection its first column is SEL (0 or 1, the check box); the flag
// column, when there is one, comes last and holds 1 for active. At most nine columns are shown, so the
// statement has at most eleven columns in multi-selection and ten otherwise. The statement is wrapped as
//     SELECT T.*  FROM (
//     <the caller's statement>
//     ) T
//     /* Clausula WHERE */
//     /* Clausula ORDER BY */
// and a search puts its condition after the WHERE marker and the flag condition last. The search text is
// bound as a parameter, never written into the statement.
class TF_PesquisaGlobal7Report : public forms::SearchDialog {
    Q_OBJECT

public:
    // Grid columns: the check box, nine data columns, the hidden flag.
    enum Column { grdColunSelecionado = 0, grdAtivo = 10, gridColumns = 11 };

    explicit TF_PesquisaGlobal7Report(QSqlDatabase connection, QWidget* parent = nullptr);
    explicit TF_PesquisaGlobal7Report(ConnectionSource connection, QWidget* parent = nullptr);

    // Runs parametrosPesquisa.Sql and shows the window modally. On OK: in multi-selection the values of
    // the marked rows in result order (the only row when the result has exactly one, marked or not); in
    // single selection the current row's value (an empty text for an empty list). The value is column
    // ResultField (zero-based, SEL not counted) as text, null as the empty text. Not OK, or any failure
    // before the window is shown or while the list is built: no list (a partial list is never returned).
    // The parameters are reset after every use except a failure while the window is open.
    std::optional<QStringList> Open();

    TParametrosPesquisa parametrosPesquisa;
    // Zero-based position of the returned column among the caller's columns (SEL not counted); kept
    // from use to use.
    int ResultField = 0;
    // Kept for callers; the window never reads or writes them.
    bool WordSearch = false;
    QWidget* TableForm = nullptr;

protected:
    void search() override;
    void resultOpened() override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void prepare();
    void layoutColumns(int flagField);
    QStringList chosenValues() const;
    QStringList statementLines() const;
    QString flagCondition() const;
    int selField() const;
    bool isMarked(int row, int sel) const;
    bool showsInactive(const QModelIndex& index) const;
    void MontaSqlPesquisa();
    void LimpaParametros();
    void FormShow();
    void chkClick();
    void markRows(int how);
    void cxGrid1DBTableView1DblClick();

    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QFrame* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;

    bool vAtualizandoCheck = false; // a filter box is searching: the single-row rule waits
    bool multi = false;             // this use marks rows
    QString flagColumn;             // the flag column as the result names it; empty: no flag row
    QVector<bool> columnShown;
};
