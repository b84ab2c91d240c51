#include "report/statements.h"

namespace report::statements {

namespace {

platform::StatementList entries;

// The records of the period for the company, in ANSI joins for the engines without Oracle's (+) joins.
// Oracle's driver binds every date as a timestamp with time zone, which would make Oracle convert the
// indexed date column on each row: its text and the server's cast the dates; the embedded database keeps
// its dates as ISO texts and compares the bound texts as they are.
QString periodo(bool server) {
    return server ? QStringLiteral("RA.DATA_ABATE BETWEEN CAST(:DATA_INICIAL AS DATE) "
                                   "AND CAST(:DATA_FINAL AS DATE) ")
                  : QStringLiteral("RA.DATA_ABATE BETWEEN :DATA_INICIAL AND :DATA_FINAL ");
}

// Each record's lot (alias L) when its purchase order is the company's. The server plans a statement once
// for any period, expecting a period's records to be many: it would then read every lot and purchase order
// of the years on file to join them by hashing. A lateral subquery that it may not flatten (OFFSET 0) makes
// it find each record's lot and order by their keys instead.
QString loteDaEmpresa(bool server) {
    return server ? QStringLiteral("JOIN LATERAL (SELECT LO.ID_LOTE_ABATE, LO.SEQUENCIA, LO.NUMERO_LOTE, "
                                   "LO.ID_ORDEM_COMPRA_GADO, LO.ID_DESTINO_ABATE "
                                   "FROM TULKO_PEC.LOTE_ABATE LO "
                                   "JOIN TULKO_PEC.ORDEM_COMPRA_GADO OC "
                                   "ON LO.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO "
                                   "WHERE LO.ID_LOTE_ABATE = RA.ID_LOTE_ABATE "
                                   "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA OFFSET 0) L ON 1 = 1 ")
                  : QStringLiteral("JOIN TULKO_PEC.LOTE_ABATE L ON RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE "
                                   "JOIN TULKO_PEC.ORDEM_COMPRA_GADO OC ON L.ID_ORDEM_COMPRA_GADO = "
                                   "OC.ID_ORDEM_COMPRA_GADO "
                                   "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA ");
}

// clang-format off

QString lotesAnsi(bool server) {
    return QStringLiteral(
        "SELECT T.ID_LOTE_ABATE, T.SEQUENCIA_LOTE, T.NUMERO_LOTE, T.ID_ORDEM_COMPRA_GADO, T.SIGLA_DESTINO, "
            "MIN(T.DATA_ABATE) PRIMEIRO_DIA, COUNT(1) CARCACAS, COUNT(T.DATA_CRONOLOGIA) CLASSIFICADAS, "
            "SUM(T.ALTERADA) ALTERADAS, SUM(CASE WHEN T.ANOMALIAS > 0 THEN 1 ELSE 0 END) DESCLASSIFICADAS "
        "FROM (SELECT L.ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, L.ID_ORDEM_COMPRA_GADO, "
                "DA.SIGLA SIGLA_DESTINO, RA.DATA_ABATE, RA.DATA_CRONOLOGIA, "
                "CASE WHEN RA.DATA_CRONOLOGIA IS NOT NULL AND RA.ID_IDADE <> RA.ID_IDADE_PONTO1 "
                    "THEN 1 ELSE 0 END ALTERADA, "
                "(SELECT COUNT(1) "
                    "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                    "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                    "AND H.RESULTADO_CLASSIFICACAO = 'NE') ANOMALIAS "
            "FROM TULKO_PEC.REGISTRO_ABATE RA "
            "%2"
            "LEFT JOIN TULKO_PEC.DESTINO_ABATE DA ON L.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE "
            "WHERE %1) T "
        "GROUP BY T.ID_LOTE_ABATE, T.SEQUENCIA_LOTE, T.NUMERO_LOTE, T.ID_ORDEM_COMPRA_GADO, T.SIGLA_DESTINO "
        "ORDER BY PRIMEIRO_DIA, T.SEQUENCIA_LOTE, T.ID_LOTE_ABATE").arg(periodo(server), loteDaEmpresa(server));
}

QString classesLoteAnsi(bool server) {
    return QStringLiteral(
        "SELECT T.ID_LOTE_ABATE, T.ID_IDADE, T.CODIGO_IDADE, T.DESCRICAO, T.MESES_INICIO, "
            "COUNT(1) QUANTIDADE "
        "FROM (SELECT RA.ID_LOTE_ABATE, I.ID_IDADE, I.CODIGO_IDADE, I.DESCRICAO, I.MESES_INICIO "
            "FROM TULKO_PEC.REGISTRO_ABATE RA "
            "%2"
            "JOIN TULKO_PEC.IDADE I ON RA.ID_IDADE = I.ID_IDADE "
            "WHERE %1"
            "AND RA.DATA_CRONOLOGIA IS NOT NULL) T "
        "GROUP BY T.ID_LOTE_ABATE, T.ID_IDADE, T.CODIGO_IDADE, T.DESCRICAO, T.MESES_INICIO "
        "ORDER BY T.MESES_INICIO, T.CODIGO_IDADE, T.ID_LOTE_ABATE").arg(periodo(server), loteDaEmpresa(server));
}

// The kind of a motive: the age against the DIA, the sex or breed against the DIA, or a motive that a
// destination demanding a chronology window records.
const char* const kTipoMotivo =
    "CASE WHEN H.MOTIVO_DESCLASSIFICACAO = 'I#D.I.A.' THEN 'IDADE' "
        "WHEN H.MOTIVO_DESCLASSIFICACAO IN ('S#D.I.A.', 'R#D.I.A.') THEN 'DIA' "
        "WHEN EXISTS (SELECT 1 "
            "FROM TULKO_PEC.DESTINO_ABATE DC "
            "WHERE DC.EXIGENCIA_CRONOLOGIA = 1 "
            "AND DC.MOTIVO_DESCLASS_CRONOLOGIA = H.MOTIVO_DESCLASSIFICACAO) THEN 'CRONOLOGIA' "
        "ELSE 'OUTRO' END TIPO_MOTIVO ";

QString desclassificacoesAnsi(bool server) {
    return QStringLiteral(
        "SELECT RA.ID_REGISTRO_ABATE, RA.DATA_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, "
            "RA.SEQUENCIA_ABATE, RA.CRACHA, I.CODIGO_IDADE, H.MOTIVO_DESCLASSIFICACAO, "
            "M.DESCRICAO DESCRICAO_MOTIVO, NVL(D.SIGLA, DA.SIGLA) SIGLA_DESTINO, %3"
        "FROM TULKO_PEC.REGISTRO_ABATE RA "
        "%2"
        "JOIN TULKO_PEC.HISTORICO_ANOMALIA H ON H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
        "LEFT JOIN TULKO_PEC.IDADE I ON RA.ID_IDADE = I.ID_IDADE "
        "LEFT JOIN TULKO_PEC.MOTIVO_DESCLASSIFICACAO M ON H.MOTIVO_DESCLASSIFICACAO = M.SIGLA "
        "LEFT JOIN TULKO_PEC.DESTINO_ABATE DA ON L.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE "
        "LEFT JOIN TULKO_PEC.DESTINO_ABATE D ON RA.PROCEDENCIA_CALHA = D.ID_DESTINO_ABATE "
        "WHERE %1"
        "AND H.RESULTADO_CLASSIFICACAO = 'NE' "
        "ORDER BY RA.DATA_ABATE, L.SEQUENCIA, RA.SEQUENCIA_ABATE, RA.ID_REGISTRO_ABATE, "
            "H.MOTIVO_DESCLASSIFICACAO").arg(periodo(server), loteDaEmpresa(server), QLatin1String(kTipoMotivo));
}

// %3 is the engine's quarter of an hour of the classification time, as "YYYY-MM-DD HH:MM".
QString ritmoAnsi(bool server, const char* quarto) {
    return QStringLiteral(
        "SELECT T.USUARIO_CRONOLOGIA, T.QUARTO_HORA, COUNT(1) QUANTIDADE "
        "FROM (SELECT RA.USUARIO_CRONOLOGIA, %3 QUARTO_HORA "
            "FROM TULKO_PEC.REGISTRO_ABATE RA "
            "%2"
            "WHERE %1"
            "AND RA.DATA_CRONOLOGIA IS NOT NULL) T "
        "GROUP BY T.USUARIO_CRONOLOGIA, T.QUARTO_HORA "
        "ORDER BY T.QUARTO_HORA, T.USUARIO_CRONOLOGIA").arg(periodo(server), loteDaEmpresa(server),
                                                            QLatin1String(quarto));
}

// clang-format on

} // namespace

using platform::Statement;

// clang-format off

// The lot's destination is the lot's own; a carcass moved at the gutter is counted in the lot it came in.
// A class changed at this point is one that differs from the class the first point recorded (kept in
// ID_IDADE_PONTO1 by this point's update); a record the first point left without a class is no change.
const Statement RelatorioLotes{entries, "RelatorioLotes",
        "SELECT T.ID_LOTE_ABATE, T.SEQUENCIA_LOTE, T.NUMERO_LOTE, T.ID_ORDEM_COMPRA_GADO, T.SIGLA_DESTINO, "
            "MIN(T.DATA_ABATE) PRIMEIRO_DIA, COUNT(1) CARCACAS, COUNT(T.DATA_CRONOLOGIA) CLASSIFICADAS, "
            "SUM(T.ALTERADA) ALTERADAS, SUM(CASE WHEN T.ANOMALIAS > 0 THEN 1 ELSE 0 END) DESCLASSIFICADAS "
        "FROM (SELECT L.ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, L.ID_ORDEM_COMPRA_GADO, "
                "DA.SIGLA SIGLA_DESTINO, RA.DATA_ABATE, RA.DATA_CRONOLOGIA, "
                "CASE WHEN RA.DATA_CRONOLOGIA IS NOT NULL AND RA.ID_IDADE <> RA.ID_IDADE_PONTO1 "
                    "THEN 1 ELSE 0 END ALTERADA, "
                "(SELECT COUNT(1) "
                    "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                    "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                    "AND H.RESULTADO_CLASSIFICACAO = 'NE') ANOMALIAS "
            "FROM TULKO_PEC.REGISTRO_ABATE RA, TULKO_PEC.LOTE_ABATE L, TULKO_PEC.ORDEM_COMPRA_GADO OC, "
                "TULKO_PEC.DESTINO_ABATE DA "
            "WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE "
            "AND L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO "
            "AND L.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE(+) "
            "AND RA.DATA_ABATE BETWEEN CAST(:DATA_INICIAL AS DATE) AND CAST(:DATA_FINAL AS DATE) "
            "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA) T "
        "GROUP BY T.ID_LOTE_ABATE, T.SEQUENCIA_LOTE, T.NUMERO_LOTE, T.ID_ORDEM_COMPRA_GADO, T.SIGLA_DESTINO "
        "ORDER BY PRIMEIRO_DIA, T.SEQUENCIA_LOTE, T.ID_LOTE_ABATE",
    {.sqlite = lotesAnsi(false), .postgresql = lotesAnsi(true)}};

const Statement RelatorioClassesLote{entries, "RelatorioClassesLote",
        "SELECT T.ID_LOTE_ABATE, T.ID_IDADE, T.CODIGO_IDADE, T.DESCRICAO, T.MESES_INICIO, "
            "COUNT(1) QUANTIDADE "
        "FROM (SELECT RA.ID_LOTE_ABATE, I.ID_IDADE, I.CODIGO_IDADE, I.DESCRICAO, I.MESES_INICIO "
            "FROM TULKO_PEC.REGISTRO_ABATE RA, TULKO_PEC.LOTE_ABATE L, TULKO_PEC.ORDEM_COMPRA_GADO OC, "
                "TULKO_PEC.IDADE I "
            "WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE "
            "AND L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO "
            "AND RA.ID_IDADE = I.ID_IDADE "
            "AND RA.DATA_ABATE BETWEEN CAST(:DATA_INICIAL AS DATE) AND CAST(:DATA_FINAL AS DATE) "
            "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA "
            "AND RA.DATA_CRONOLOGIA IS NOT NULL) T "
        "GROUP BY T.ID_LOTE_ABATE, T.ID_IDADE, T.CODIGO_IDADE, T.DESCRICAO, T.MESES_INICIO "
        "ORDER BY T.MESES_INICIO, T.CODIGO_IDADE, T.ID_LOTE_ABATE",
    {.sqlite = classesLoteAnsi(false), .postgresql = classesLoteAnsi(true)}};

// A carcass's destination is the one assigned at the gutter, else its lot's, as the station takes it.
const Statement RelatorioDesclassificacoes{entries, "RelatorioDesclassificacoes",
        QStringLiteral(
        "SELECT RA.ID_REGISTRO_ABATE, RA.DATA_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, "
            "RA.SEQUENCIA_ABATE, RA.CRACHA, I.CODIGO_IDADE, H.MOTIVO_DESCLASSIFICACAO, "
            "M.DESCRICAO DESCRICAO_MOTIVO, NVL(D.SIGLA, DA.SIGLA) SIGLA_DESTINO, %1"
        "FROM TULKO_PEC.REGISTRO_ABATE RA, TULKO_PEC.LOTE_ABATE L, TULKO_PEC.ORDEM_COMPRA_GADO OC, "
            "TULKO_PEC.HISTORICO_ANOMALIA H, TULKO_PEC.IDADE I, TULKO_PEC.MOTIVO_DESCLASSIFICACAO M, "
            "TULKO_PEC.DESTINO_ABATE DA, TULKO_PEC.DESTINO_ABATE D "
        "WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE "
        "AND L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO "
        "AND H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
        "AND RA.ID_IDADE = I.ID_IDADE(+) "
        "AND H.MOTIVO_DESCLASSIFICACAO = M.SIGLA(+) "
        "AND L.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE(+) "
        "AND RA.PROCEDENCIA_CALHA = D.ID_DESTINO_ABATE(+) "
        "AND RA.DATA_ABATE BETWEEN CAST(:DATA_INICIAL AS DATE) AND CAST(:DATA_FINAL AS DATE) "
        "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA "
        "AND H.RESULTADO_CLASSIFICACAO = 'NE' "
        "ORDER BY RA.DATA_ABATE, L.SEQUENCIA, RA.SEQUENCIA_ABATE, RA.ID_REGISTRO_ABATE, "
            "H.MOTIVO_DESCLASSIFICACAO").arg(QLatin1String(kTipoMotivo)),
    {.sqlite = desclassificacoesAnsi(false), .postgresql = desclassificacoesAnsi(true)}};

// The quarter of an hour in Oracle's date formats; the server engine truncates its timestamp, the embedded
// database cuts its "YYYY-MM-DD HH:MM:SS" text.
const Statement RelatorioRitmo{entries, "RelatorioRitmo",
        "SELECT T.USUARIO_CRONOLOGIA, T.QUARTO_HORA, COUNT(1) QUANTIDADE "
        "FROM (SELECT RA.USUARIO_CRONOLOGIA, "
                "TO_CHAR(RA.DATA_CRONOLOGIA, 'YYYY-MM-DD HH24') || ':' || "
                "LPAD(TO_CHAR(FLOOR(TO_NUMBER(TO_CHAR(RA.DATA_CRONOLOGIA, 'MI')) / 15) * 15), 2, '0') "
                "QUARTO_HORA "
            "FROM TULKO_PEC.REGISTRO_ABATE RA, TULKO_PEC.LOTE_ABATE L, TULKO_PEC.ORDEM_COMPRA_GADO OC "
            "WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE "
            "AND L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO "
            "AND RA.DATA_ABATE BETWEEN CAST(:DATA_INICIAL AS DATE) AND CAST(:DATA_FINAL AS DATE) "
            "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA "
            "AND RA.DATA_CRONOLOGIA IS NOT NULL) T "
        "GROUP BY T.USUARIO_CRONOLOGIA, T.QUARTO_HORA "
        "ORDER BY T.QUARTO_HORA, T.USUARIO_CRONOLOGIA",
    {.sqlite = ritmoAnsi(false,
        "substr(RA.DATA_CRONOLOGIA, 1, 14) || "
        "printf('%02d', CAST(substr(RA.DATA_CRONOLOGIA, 15, 2) AS INTEGER) / 15 * 15)"),
     .postgresql = ritmoAnsi(true,
        "pg_catalog.to_char(date_trunc('hour', RA.DATA_CRONOLOGIA) + "
        "CAST(FLOOR(EXTRACT(MINUTE FROM RA.DATA_CRONOLOGIA) / 15) AS INTEGER) * INTERVAL '15 minutes', "
        "'YYYY-MM-DD HH24:MI')")}};

// clang-format on

const QVector<const platform::Statement*>& all() {
    return entries.entries();
}

} // namespace report::statements
