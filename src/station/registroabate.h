#pragma once

#include "station/nullable.h"

#include <QString>

// The slaughter record as the station sees it. Plain records held by value: everything is empty at
// creation (null values, empty texts, false flags), and they are copied field by field. The kind a
// value holds once filled is noted beside it; a field filled from a query column keeps the column's value
// as it comes, null included.

struct TSexo {
    station::Nullable value;     // text: "M" (Macho) or "F" (Fêmea)
    bool existeAnomalia = false; // the anomaly history already holds "S#D.I.A." for the record
};

// The age class (dentition chronology).
struct TIdade {
    station::Nullable idFaixa;      // number: key of the class (ID_IDADE)
    station::Nullable codigoFaixa;  // the class code: a number when loaded, the operator's text once typed
    station::Nullable meses;        // number: age in months from the DIA birth date to the server's clock
    bool existeAnomalia = false;    // the anomaly history already holds "I#D.I.A." for the record
    station::Nullable faixaInicial; // number: first month of the class
    station::Nullable faixaFinal;   // number: last month of the class
};

struct TRaca {
    station::Nullable idRaca;    // number
    station::Nullable descricao; // text
    bool existeAnomalia = false; // the anomaly history already holds "R#D.I.A." for the record
};

// The animal's DIA record: declared birth data and age. The station fills only idDIA, idade.meses and
// idade.idFaixa.
struct TDia {
    station::Nullable idDIA; // number
    TSexo sexo;
    TIdade idade;
    TRaca Raca;
};

struct TAnomaliaItem {
    QString siglaMotivo;          // the motive code written to the anomaly history
    bool validar = false;         // the destination asks for this item to be validated
    bool desclassificado = false; // this item disqualifies the animal
};

// The disqualification state per item.
struct TAnomalia {
    QString formaClassificacao; // not used by the station
    TAnomaliaItem preAbate;
    TAnomaliaItem DIA;
    TAnomaliaItem sexo;
    TAnomaliaItem idade;
    TAnomaliaItem cronologia;
    TAnomaliaItem raca;
    TAnomaliaItem desclassificacaoCanaleta;
};

// The genre (kind of cattle).
struct TEspecieGado {
    station::Nullable idEspecieGado; // number: key of ESPECIE_GADO
    station::Nullable descricao;     // text
};

// The rules of the destination in force for the animal.
struct TDestino {
    station::Nullable siglaDestinoAbate;        // text; never null after a lookup (empty when there is none)
    station::Nullable exigenciaCronologia;      // number: 1 = the destination demands an age window
    station::Nullable mesMinimoCronologia;      // number: lower bound of the window, in months
    station::Nullable mesMaximoCronologia;      // number: upper bound of the window, in months
    station::Nullable motivoDesclassCronologia; // text: motive recorded outside the window
    station::Nullable idDestinoAbate;           // number; never null after a lookup (0 when there is none)
};

struct TRegistroAbate {
    station::Nullable idRegistroAbate;   // number
    station::Nullable idOrdemCompraGado; // number
    station::Nullable idLoteAbate;       // number
    TDestino destino;
    station::Nullable numeroLoteAbate;        // any kind, shown as text
    station::Nullable quantidadeCbLote;       // number: head count of the lot
    station::Nullable quantidadeCbCrachaLote; // number: records of the lot on the slaughter date
    station::Nullable sequenciaLote;          // number
    station::Nullable sequenciaAbate;         // number: the animal's sequence on the slaughter date
    station::Nullable numeroCracha;           // text: badge number
    station::Nullable numeroBrinco;           // text: ear-tag identification
    TSexo sexo;
    TIdade idade;
    TRaca raca;
    TDia DIA;
    TAnomalia anomalias;
    TEspecieGado especie;
};
