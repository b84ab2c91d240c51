#pragma once

#include "forms/pesquisabase.h"
#include "forms/pesquisatypes.h"

#include <QVariant>

// The generic lookup window ("Pesquisa "): runs a caller's SELECT on the session connection, lists the
// whole result, narrows it by one column with an operator and a letter-case rule, sorts it by a clicked
// column title, and returns one column's value of the row the operator accepts.
//
// The statement is the caller's SELECT wrapped as
//     SELECT * FROM (
//     <the caller's statement>
//     )
//     /* Clausula WHERE */
//     /* Clausula ORDER BY */
//     ORDER BY "F"            (only with an order field)
// A search puts its condition right after the WHERE marker and a sort rewrites everything from the ORDER
// BY marker on, so each keeps the other's section. The search text is bound as a parameter, never
// written into the statement.
class TF_PesquisaGlobal7 : public forms::SearchDialog {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal7(QSqlDatabase connection, QWidget* parent = nullptr);
    explicit TF_PesquisaGlobal7(ConnectionSource connection, QWidget* parent = nullptr);

    // Runs the statement and shows the window modally. resultField and defaultField are 1-based over all
    // columns of the result (a ROWID column included); defaultOperator is 1-based in the operator list
    // (3: "Contendo"); orderField, trimmed, names a column to order by at first (empty: none).
    // Returns the resultField value of the current row when the window closes with OK (Null for an
    // empty list), Null otherwise. A database error of the statement reaches the caller before the
    // window is shown; a resultField outside the result's columns throws once the window has closed with
    // OK, as does any resultField when a failed search or sort left the list closed.
    QVariant Open(const QString& SQL, int resultField, int defaultField, int defaultOperator, pgStyle Style,
                  const QString& OrderField = QString());

    // Kept for callers; the window never reads or writes them.
    int ResultField = 0;
    bool WordSearch = false;
    QWidget* TableForm = nullptr;

    // 1 while the use offers the search row, 0 otherwise.
    int tag() const { return tag_; }

protected:
    void search() override;
    void resultOpened() override;
    void showEvent(QShowEvent* event) override;

private:
    void DBGrid1TitleClick(int column);

    int tag_ = 0;
};
