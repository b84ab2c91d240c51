#pragma once

#include "platform/statement.h"

#include <QVector>

// The statements of the classification point, which its store runs: the station's part of the statement
// catalog (session::catalog holds the session's), in every dialect.
namespace station::statements {

const QVector<const platform::Statement*>& all();

// Start-up: the company's station parameters and the age class legend.
extern const platform::Statement CarregaParametros;
extern const platform::Statement CarregaLegendaIdade;

// The slaughter record lookup and what it loads with the record.
extern const platform::Statement Q_RegistroAbate;
extern const platform::Statement Q_SiglaRastreabilidade;
extern const platform::Statement qryBuscaOrdemAbate;
extern const platform::Statement Q_DIA;
extern const platform::Statement Q_ValidaIdadeGenero;
extern const platform::Statement Q_Genero;

// Disqualification rules.
extern const platform::Statement Q_MotivoDesclassifica;
extern const platform::Statement Q_ValidaMotivoCronologia;

// Age class validation: the class of a typed code, and whether a code is registered.
extern const platform::Statement Q_Idade;
extern const platform::Statement ExisteIdade;

// The confirmation's writes, run in one transaction, and the class on file it judges them against.
extern const platform::Statement IdadeGravadaRegistroAbate;
extern const platform::Statement AtualizaRegistroAbate;
extern const platform::Statement ExcluiHistoricoMotivo;
extern const platform::Statement ExcluiHistoricoCronologia;
extern const platform::Statement InsereHistoricoAnomalia;
// What a record holds after a commit whose answer was lost.
extern const platform::Statement ClassificacaoRegistroAbate;

} // namespace station::statements
