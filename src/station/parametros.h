#pragma once

#include "station/nullable.h"

#include <QString>

// The station parameters, loaded once when the station is shown. Empty at creation.
struct TParametros {
    station::Nullable defaultCompany;               // number: the session's company; every lookup uses it
    station::Nullable modoDesclassificacaoRastreab; // number: 2 switches the DIA age rule on
    station::Nullable metodoIdentificaAnimalAbate;  // text: "C" badge; any other value means label
    station::Nullable idLayoutEtqIdentificaAbate;   // number: loaded, not used by the station
    station::Nullable
        utiliza_tolerancia_descl_idade;          // number: 0 compares classes, else months with tolerance
    station::Nullable tolerancia_mes;            // number: tolerance in months
    QString portaImpressora;                     // always "TSPRN" once loaded; not used by the station
    station::Nullable ponto_desclass_cronologia; // text: "CRO" = the station applies the age window
};
