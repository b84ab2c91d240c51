#pragma once

#include "platform/statement.h"

#include <QVector>

// The statements of the supervisor's report: the report's part of the statement catalog, in every dialect.
// Each reads the slaughter records of one company between two slaughter dates (:CODIGO_EMPRESA,
// :DATA_INICIAL, :DATA_FINAL, both days included), reached through the date index of the records.
namespace report::statements {

const QVector<const platform::Statement*>& all();

// Per lot: carcasses, those classified at the chronology point, those whose class the point changed from
// the first point's, those with a disqualification in the anomaly history.
extern const platform::Statement RelatorioLotes;
// Per lot and age class: the carcasses classified at the chronology point in that class.
extern const platform::Statement RelatorioClassesLote;
// Per disqualification in the anomaly history: the carcass, its class, its destination and the motive
// with its kind (IDADE, DIA, CRONOLOGIA or OUTRO).
extern const platform::Statement RelatorioDesclassificacoes;
// Per user and quarter of an hour ("YYYY-MM-DD HH:MM"): the carcasses classified at the chronology point.
extern const platform::Statement RelatorioRitmo;

} // namespace report::statements
