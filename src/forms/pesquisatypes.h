#pragma once

#include <QString>
#include <QVariant>

// What a use of the search dialog offers: the list only, or the list with the search row.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// What the caller of the multi-select search dialog fills in before opening it. The member initialisers
// are the values the dialog resets the record to after each use.
struct TParametrosPesquisa {
    QString Sql;                          // the caller's SELECT
    QVariant ResultField = 1;             // kept for callers; the dialog returns its own ResultField column
    QVariant DefaultField = 2;            // 1-based position of the field first chosen for searching
    QVariant DefaultOperator = 3;         // 1-based position of the operator first chosen (3: "Contendo")
    QString nomeCampoAtivo;               // the active-flag column; empty: looked for in the statement
    pgStyle Style = pgWordSearch;         // kept for callers; the dialog always offers the search row
    bool utilizaMultiplasSelecao = false; // rows can be marked and several values returned
};
