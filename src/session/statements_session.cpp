#include "session/statements_session.h"

#include <QStringList>

namespace session::catalog {

namespace {

platform::StatementList entries;

// The insert of the key table, as its three lines, with the value column's line in the middle.
QString insereClausulaIn(const char* table, const char* columnLine) {
    return QStringList{QStringLiteral("INSERT INTO %1 ( CHAVE , ").arg(QLatin1String(table)),
                       QLatin1String(columnLine), QStringLiteral("VALUES ( :CHAVE , :DADOS )")}
        .join(u'\n');
}

// The key table: the suite's global temporary table, whose rows each session sees alone; on the server
// engine the session's own temporary table (made by its language set-up).
constexpr char kClausulaIn[] = "TULKO.CLAUSULA_IN";
constexpr char kClausulaInServer[] = "pg_temp.CLAUSULA_IN";

platform::Statement insereClausulaIn(platform::StatementList& list, const char* name,
                                     const char* columnLine) {
    return {list,
            name,
            insereClausulaIn(kClausulaIn, columnLine),
            {.postgresql = insereClausulaIn(kClausulaInServer, columnLine)}};
}

} // namespace

using platform::Statement;

// clang-format off

const Statement SetRole{entries, "SessaoSetRole",
        "SET ROLE TULKO_USER IDENTIFIED BY :password",
    {.sqlite = "SELECT TULKO_SET_ROLE('TULKO_USER', :password)",
     .postgresql = "CALL TULKO.SET_ROLE('TULKO_USER', :password)"}};

const Statement SetNlsParameters{entries, "SessaoSetNlsParameters",
        "BEGIN TULKO.SET_NLS_PARAMETERS; END;",
    {.sqlite = "SELECT TULKO_SET_NLS_PARAMETERS()",
     .postgresql = "SELECT TULKO.SET_NLS_PARAMETERS()"}};

const Statement SetEmpresa{entries, "SessaoSetEmpresa",
        "BEGIN TULKO.PKG_TULKO.SET_EMPRESA(:empresa); END;",
    {.sqlite = "SELECT TULKO_SET_EMPRESA(:empresa)",
     .postgresql = "SELECT TULKO.SET_EMPRESA(:empresa)"}};

// Whether the database knows a company: the station's parameters or purchase orders of it. Not one of the
// suite's routines: the module asks it before it switches the session to a company.
const Statement EmpresaCadastrada{entries, "EmpresaCadastrada",
        "SELECT COUNT(*) EXISTE "
        "FROM DUAL "
        "WHERE EXISTS (SELECT 1 "
            "FROM TULKO_PEC.PARAMETROS "
            "WHERE CODIGO_EMPRESA = :empresa) "
        "OR EXISTS (SELECT 1 "
            "FROM TULKO_PEC.ORDEM_COMPRA_GADO "
            "WHERE CODIGO_EMPRESA = :empresa)",
    {.sqlite =
        "SELECT COUNT(*) EXISTE "
        "WHERE EXISTS (SELECT 1 "
            "FROM TULKO_PEC.PARAMETROS "
            "WHERE CODIGO_EMPRESA = :empresa) "
        "OR EXISTS (SELECT 1 "
            "FROM TULKO_PEC.ORDEM_COMPRA_GADO "
            "WHERE CODIGO_EMPRESA = :empresa)"}};

const Statement GetUsuario{entries, "GetUsuario",
        "select user \"USER\" from dual",
    {.sqlite = "select ORA_USER() \"USER\"",
     // user is the role enabled by the session set-up there; the login is the session's user
     .postgresql = "select session_user \"USER\" from dual"}};

const Statement GetEmpresa{entries, "GetEmpresa",
        "select TULKO.PKG_TULKO.Get_Empresa EMPRESA from dual",
    {.sqlite = "select TULKO_GET_EMPRESA() EMPRESA",
     .postgresql = "select TULKO.GET_EMPRESA() EMPRESA from dual"}};

const Statement GetDataServidor{entries, "GetDataServidor",
        "SELECT SYSDATE \"Data\" FROM DUAL",
    {.sqlite = "SELECT SYSDATE() \"Data\"",
     .postgresql = "SELECT TULKO.SYSDATE() \"Data\" FROM DUAL"}};

const Statement LimpaClausulaIn{entries, "LimpaClausulaIn",
        "DELETE TULKO.CLAUSULA_IN WHERE CHAVE = :Chave",
    {.sqlite = "DELETE FROM TULKO.CLAUSULA_IN WHERE CHAVE = :Chave",
     .postgresql = "DELETE FROM pg_temp.CLAUSULA_IN WHERE CHAVE = :Chave"}};

// clang-format on

const Statement InsereClausulaInNumero = insereClausulaIn(entries, "InsereClausulaInNumero", "NUMERO ) ");
const Statement InsereClausulaInData = insereClausulaIn(entries, "InsereClausulaInData", "DATA )");
const Statement InsereClausulaInCaracter =
    insereClausulaIn(entries, "InsereClausulaInCaracter", "CARACTER ) ");

// clang-format off

// Numbers under one key in one statement. Oracle runs the single-row insert as an array operation (one list
// of values for :DADOS); the other engines take the list as one value, which their driver would otherwise
// send row by row: a JSON array in the embedded database, an array literal on the server engine.
const Statement InsereClausulaInNumeros{entries, "InsereClausulaInNumeros",
        insereClausulaIn(kClausulaIn, "NUMERO ) "),
    {.sqlite =
        "INSERT INTO TULKO.CLAUSULA_IN ( CHAVE , NUMERO ) "
        "SELECT :CHAVE , VALUE FROM JSON_EACH(:DADOS)",
     .postgresql =
        "INSERT INTO pg_temp.CLAUSULA_IN ( CHAVE , NUMERO ) "
        "SELECT CAST(:CHAVE AS NUMERIC(10)) , UNNEST(CAST(:DADOS AS NUMERIC[]))"}};

// clang-format on

const QString SQLiteBeginWriteTransaction = QStringLiteral("BEGIN IMMEDIATE");
const QString SQLiteCommit = QStringLiteral("COMMIT");
const QString SQLiteRollback = QStringLiteral("ROLLBACK");

const QVector<const Statement*>& sessionStatements() {
    return entries.entries();
}

} // namespace session::catalog
