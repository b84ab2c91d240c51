#include "session/statements_session.h"

namespace catalog {

using platform::Statement;

QString RoleStatement::text(platform::Dialect dialect, const QString& password) const {
    return prefix.text(dialect) + password +
           (dialect == platform::Dialect::Oracle ? oracleSuffix : sqliteSuffix);
}

const RoleStatement SetRole{Statement{"SessaoSetRole", QStringLiteral("SET ROLE TULKO_USER IDENTIFIED BY "),
                                      QStringLiteral("SELECT TULKO_SET_ROLE('TULKO_USER', '")},
                            QString(), QStringLiteral("')")};

const Statement SetNlsParameters{"SessaoSetNlsParameters",
                                 QStringLiteral("BEGIN TULKO.SET_NLS_PARAMETERS; END;"),
                                 QStringLiteral("SELECT TULKO_SET_NLS_PARAMETERS()")};

const Statement SetEmpresa{"SessaoSetEmpresa",
                           QStringLiteral("BEGIN TULKO.PKG_TULKO.SET_EMPRESA(:empresa); END;"),
                           QStringLiteral("SELECT TULKO_SET_EMPRESA(:empresa)")};

// Whether the database knows a company: the station's parameters or purchase orders of it. Not one of the
// suite's routines: the module asks it before it switches the session to a company.
const Statement EmpresaCadastrada{
    "EmpresaCadastrada",
    QStringLiteral("SELECT COUNT(*) EXISTE FROM DUAL WHERE EXISTS (SELECT 1 FROM TULKO_PEC.PARAMETROS WHERE "
                   "CODIGO_EMPRESA = :empresa) OR EXISTS (SELECT 1 FROM TULKO_PEC.ORDEM_COMPRA_GADO WHERE "
                   "CODIGO_EMPRESA = :empresa)"),
    QStringLiteral("SELECT COUNT(*) EXISTE WHERE EXISTS (SELECT 1 FROM TULKO_PEC.PARAMETROS WHERE "
                   "CODIGO_EMPRESA = :empresa) OR EXISTS (SELECT 1 FROM TULKO_PEC.ORDEM_COMPRA_GADO WHERE "
                   "CODIGO_EMPRESA = :empresa)")};

const Statement GetUsuario{"GetUsuario", QStringLiteral("select user \"USER\" from dual"),
                           QStringLiteral("select ORA_USER() \"USER\"")};

const Statement GetEmpresa{"GetEmpresa",
                           QStringLiteral("select TULKO.PKG_TULKO.Get_Empresa EMPRESA from dual"),
                           QStringLiteral("select TULKO_GET_EMPRESA() EMPRESA")};

const Statement GetDataServidor{"GetDataServidor", QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"),
                                QStringLiteral("SELECT SYSDATE() \"Data\"")};

const Statement LimpaClausulaIn{"LimpaClausulaIn",
                                QStringLiteral("DELETE TULKO.CLAUSULA_IN WHERE CHAVE = :Chave"),
                                QStringLiteral("DELETE FROM TULKO.CLAUSULA_IN WHERE CHAVE = :Chave")};

namespace {

// The insert of the key table, as its three lines, with the value column's line in the middle.
QString insereClausulaIn(const char* columnLine) {
    return QStringList{QStringLiteral("INSERT INTO TULKO.CLAUSULA_IN ( CHAVE , "), QLatin1String(columnLine),
                       QStringLiteral("VALUES ( :CHAVE , :DADOS )")}
        .join(u'\n');
}

} // namespace

const Statement InsereClausulaInNumero{"InsereClausulaInNumero", insereClausulaIn("NUMERO ) "),
                                       insereClausulaIn("NUMERO ) ")};
const Statement InsereClausulaInData{"InsereClausulaInData", insereClausulaIn("DATA )"),
                                     insereClausulaIn("DATA )")};
const Statement InsereClausulaInCaracter{"InsereClausulaInCaracter", insereClausulaIn("CARACTER ) "),
                                         insereClausulaIn("CARACTER ) ")};

const QString SQLiteBeginWriteTransaction = QStringLiteral("BEGIN IMMEDIATE");
const QString SQLiteCommit = QStringLiteral("COMMIT");
const QString SQLiteRollback = QStringLiteral("ROLLBACK");

QVector<const Statement*> sessionStatements() {
    return {&SetRole.prefix,
            &SetNlsParameters,
            &SetEmpresa,
            &EmpresaCadastrada,
            &GetUsuario,
            &GetEmpresa,
            &GetDataServidor,
            &LimpaClausulaIn,
            &InsereClausulaInNumero,
            &InsereClausulaInData,
            &InsereClausulaInCaracter};
}

} // namespace catalog
