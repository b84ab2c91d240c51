#pragma once

#include "platform/statement.h"

#include <QString>
#include <QVector>

// Statements of the database session and the server helper routines.
namespace session::catalog {

// The role statement; :password. Oracle cannot bind the password of SET ROLE: there :password is replaced by
// the password itself, so only one of capital letters and digits may get there (session::ModuleSettings
// checks it). The other engines call a routine that takes it bound (see session::enableSuiteRole).
extern const platform::Statement SetRole;
extern const platform::Statement SetNlsParameters;
extern const platform::Statement SetEmpresa;        // :empresa
extern const platform::Statement EmpresaCadastrada; // :empresa; column EXISTE, 1 or 0

extern const platform::Statement GetUsuario;      // column USER
extern const platform::Statement GetEmpresa;      // column EMPRESA
extern const platform::Statement GetDataServidor; // column Data
extern const platform::Statement LimpaClausulaIn; // :Chave
// One per value column of the key table; :CHAVE, :DADOS.
extern const platform::Statement InsereClausulaInNumero;
extern const platform::Statement InsereClausulaInData;
extern const platform::Statement InsereClausulaInCaracter;
// Several numbers under one key; :CHAVE, :DADOS (a list on Oracle, one text listing them elsewhere).
extern const platform::Statement InsereClausulaInNumeros;

// The embedded database's write transaction starts up front, so that a transaction that reads before it
// writes cannot fail on a snapshot another station has moved on from. Oracle's transaction is started by
// the driver, at Oracle's default isolation, read committed.
extern const QString SQLiteBeginWriteTransaction;
// Run as statements of their own, so that the connection keeps them prepared as it keeps the others.
extern const QString SQLiteCommit;
extern const QString SQLiteRollback;

const QVector<const platform::Statement*>& sessionStatements();

} // namespace session::catalog
