#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace platform {
class Query;
}

// Small server routines of the session. Each runs one statement on a query of its own, bound to the
// session's connection, and releases it before returning, also when the statement fails; database errors
// come through with the driver's text.
namespace session {

QString GetUsuario();        // the database user of the session, asked once per connection
QVariant GetEmpresa();       // the session's current company, as a 32-bit integer
QDateTime GetDataServidor(); // the database server's clock, time of day included
// The clock's question, for a batch that asks it with others, and the clock in its answer.
void perguntaDataServidor(platform::Query& query);
QDateTime dataServidorDe(const platform::Query& answered);

// The key table TULKO.CLAUSULA_IN: lists of values under an integer key for later IN clauses.
void LimpaClausulaIn(int chave); // removes every row of the key
// Adds a value under the key, in the column of its type: whole and floating-point numbers (16- and 32-bit,
// float, double, unsigned 8-bit) in NUMERO, dates and date-times in DATA, texts and byte strings in
// CARACTER. Any other type (null, Boolean, 64-bit, unsigned 16- and 32-bit, signed 8-bit, ...) throws
// platform::Error("Tipo de dado inválido!") and inserts nothing.
void InsereClausulaIn(int chave, const QVariant& valor);
// Adds the numbers under the key, in their order, in one statement: what InsereClausulaIn does for each,
// without a round trip per number. A number that is not finite throws platform::Error("Tipo de dado
// inválido!") and inserts nothing.
void addNumbersToClausulaIn(int chave, const QList<double>& numbers);

// The module's work directory (it holds the reader's "PORT.INI"), ending in "/". See workdirectory.cpp.
QString DiretorioTrabalho();

} // namespace session
