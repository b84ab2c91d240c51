#include "station/statements.h"

namespace station::statements {

namespace {

platform::StatementList entries;

} // namespace

using platform::Statement;

// clang-format off

// The company's station parameters; an empty tolerance reads as 0.
const Statement CarregaParametros{entries, "CarregaParametros",
        "SELECT /*PRG #8445*/                          METODO_IDENTIFICA_ANIMAL_ABATE, "
            "       ID_LAYOUT_ETQ_IDENTIFICA_ABATE,        MODO_DESCLASSIFICACAO_RASTREAB, "
            "       utiliza_tolerancia_descl_idade,        nvl(tolerancia_mes,0) tolerancia_mes, "
            "        ponto_desclass_cronologia          "
        "FROM TULKO_PEC.PARAMETROS             "
        "WHERE CODIGO_EMPRESA = :EMPRESA"};

// The age legend: the seven classes with the lowest first month. Oracle's || treats null as the empty
// text and prints whole numbers plainly; ORA_CONCAT does the same in the embedded database, CONCAT on the
// server engine. Oracle sorts a class without a first month after the others (nulls come last in its
// ascending order), SQLite first.
const Statement CarregaLegendaIdade{entries, "CarregaLegendaIdade",
        "select t.* "
        "from (select (I.CODIGO_IDADE || ' - ' || I.DESCRICAO) LEGENDA    "
            "from tulko_pec.idade i  "
            "ORDER BY I.MESES_INICIO )t "
        "where rownum <=7                                    ",
    {.sqlite =
        "select t.* "
        "from (select ORA_CONCAT(I.CODIGO_IDADE, ' - ', I.DESCRICAO) LEGENDA "
            "from tulko_pec.idade i "
            "ORDER BY I.MESES_INICIO NULLS LAST) t LIMIT 7",
     .postgresql =
        "select t.* "
        "from (select CONCAT(I.CODIGO_IDADE, ' - ', I.DESCRICAO) LEGENDA "
            "from tulko_pec.idade i "
            "ORDER BY I.MESES_INICIO NULLS LAST) t LIMIT 7"}};

// The record lookup in ANSI joins, for the engines without Oracle's (+) joins; %1 is the engine's server
// clock.
QString registroAbateAnsi(const char* clock) {
    return QStringLiteral(
        "SELECT TMP.ID_LOTE_ABATE ID_LOTE_ABATE, TMP.SEQUENCIA_LOTE SEQUENCIA_LOTE, "
            "TMP.NUMERO_LOTE NUMERO_LOTE, TMP.ID_ORDEM_COMPRA_GADO ID_ORDEM_COMPRA_GADO, "
            "TMP.ID_DIA ID_DIA, TMP.CRACHA CRACHA, TMP.NUMERO_BRINCO NUMERO_BRINCO, "
            "TMP.SEQUENCIA_ABATE SEQUENCIA_ABATE, TMP.ID_REGISTRO_ABATE ID_REGISTRO_ABATE, "
            "TMP.SEXO SEXO, TMP.DATA_ABATE DATA_ABATE, TMP.ID_IDADE ID_IDADE, "
            "TMP.CODIGO_IDADE CODIGO_IDADE, TMP.IDADE_MESES IDADE_MESES, TMP.ID_RACA ID_RACA, "
            "TMP.CODIGO_RACA CODIGO_RACA, TMP.DESCRICAO_RACA DESCRICAO_RACA, "
            "TMP.EXISTE_DESCLASSIFICACAO_SEXO EXISTE_DESCLASSIFICACAO_SEXO, "
            "TMP.EXISTE_DESCLASSIFICACAO_IDADE EXISTE_DESCLASSIFICACAO_IDADE, "
            "TMP.EXISTE_DESCLASSIFICACAO_RACA EXISTE_DESCLASSIFICACAO_RACA, "
            "TMP.QUANTIDADE_CABECAS QUANTIDADE_CABECAS, "
            "TMP.QUANTIDADE_CABECAS_CRACHA QUANTIDADE_CABECAS_CRACHA, "
            "TMP.DESCRICAO_ESPECIE DESCRICAO_ESPECIE, NVL(D.SIGLA, TMP.SIGLA) SIGLA, "
            "TMP.PROCEDENCIA_CALHA PROCEDENCIA_CALHA, TMP.PROCEDENCIA_CALHA PROCEDENCIA_FINAL, "
            "NVL(D.EXIGENCIA_CRONOLOGIA, TMP.EXIGENCIA_CRONOLOGIA) EXIGENCIA_CRONOLOGIA, "
            "NVL(D.MES_MININO_CRONOLOGIA, TMP.MES_MININO_CRONOLOGIA) MES_MININO_CRONOLOGIA, "
            "NVL(D.MES_MAXIMO_CRONOLOGIA, TMP.MES_MAXIMO_CRONOLOGIA) MES_MAXIMO_CRONOLOGIA, "
            "NVL(D.MOTIVO_DESCLASS_CRONOLOGIA, TMP.MOTIVO_DESCLASS_CRONOLOGIA) MOTIVO_DESCLASS_CRONOLOGIA, "
            "NVL(D.ID_DESTINO_ABATE, TMP.ID_DESTINO_ABATE) ID_DESTINO_ABATE, TMP.ID_ESPECIE ID_ESPECIE "
        "FROM (SELECT L.ID_LOTE_ABATE ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE "
            "NUMERO_LOTE, OC.ID_ORDEM_COMPRA_GADO ID_ORDEM_COMPRA_GADO, RA.ID_DIA ID_DIA, RA.CRACHA "
            "CRACHA, RA.NUMERO_BRINCO NUMERO_BRINCO, RA.SEQUENCIA_ABATE SEQUENCIA_ABATE, "
            "RA.ID_REGISTRO_ABATE ID_REGISTRO_ABATE, RA.SEXO SEXO, RA.DATA_ABATE DATA_ABATE, RA.ID_IDADE "
            "ID_IDADE, I.CODIGO_IDADE CODIGO_IDADE, MONTHS_BETWEEN(%1, DIA.DATA_NASCIMENTO) "
            "IDADE_MESES, RA.ID_RACA ID_RACA, RACA.CODIGO_RACA CODIGO_RACA, RACA.DESCRICAO DESCRICAO_RACA, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'S#D.I.A.') EXISTE_DESCLASSIFICACAO_SEXO, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'I#D.I.A.') EXISTE_DESCLASSIFICACAO_IDADE, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'R#D.I.A.') EXISTE_DESCLASSIFICACAO_RACA, "
            "(SELECT SUM((SELECT SUM(LC.QUANTIDADE) "
                        "FROM TULKO_PEC.LOTE_ABATE_CURRAL LC "
                        "WHERE LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO "
                        "AND LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE)) "
                "FROM TULKO_PEC.ITEM_RECEBIMENTO_GADO IR ,TULKO_PEC.RECEBIMENTO_GADO RE "
                "WHERE IR.ID_RECEBIMENTO_GADO = RE.ID_RECEBIMENTO_GADO "
                "AND RE.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) QUANTIDADE_CABECAS, "
            "(SELECT COUNT(RA.SEQUENCIA_ABATE) "
                "FROM TULKO_PEC.REGISTRO_ABATE RA "
                "WHERE RA.DATA_ABATE = :DATA_ABATE "
                "AND RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_CABECAS_CRACHA, "
                    "ECG.DESCRICAO DESCRICAO_ESPECIE, DA.SIGLA SIGLA, "
                    "RA.PROCEDENCIA_CALHA PROCEDENCIA_CALHA, RA.PROCEDENCIA_FINAL PROCEDENCIA_FINAL, "
                    "DA.EXIGENCIA_CRONOLOGIA EXIGENCIA_CRONOLOGIA, "
                    "DA.MES_MININO_CRONOLOGIA MES_MININO_CRONOLOGIA, "
                    "DA.MES_MAXIMO_CRONOLOGIA MES_MAXIMO_CRONOLOGIA, "
                    "DA.MOTIVO_DESCLASS_CRONOLOGIA MOTIVO_DESCLASS_CRONOLOGIA, "
                    "DA.ID_DESTINO_ABATE ID_DESTINO_ABATE, RA.ID_ESPECIE ID_ESPECIE "
            "FROM TULKO_PEC.REGISTRO_ABATE RA "
            "JOIN TULKO_PEC.LOTE_ABATE L ON RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE "
            "JOIN TULKO_PEC.ORDEM_COMPRA_GADO OC ON L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO "
            "LEFT JOIN TULKO_PEC.IDADE I ON RA.ID_IDADE = I.ID_IDADE "
            "LEFT JOIN TULKO_PEC.DIA DIA ON RA.ID_DIA = DIA.ID_DIA "
            "LEFT JOIN TULKO_PEC.RACA RACA ON RA.ID_RACA = RACA.ID_RACA "
            "LEFT JOIN TULKO_PEC.ESPECIE_GADO ECG ON RA.ID_ESPECIE = ECG.ID_ESPECIE_GADO "
            "LEFT JOIN TULKO_PEC.DESTINO_ABATE DA ON L.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE "
            "WHERE RA.DATA_ABATE = :DATA_ABATE "
            "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA "
            "AND RA.SEQUENCIA_ABATE = :SEQUENCIA_ABATE "
            "AND :TIPO = 'E' "
            "UNION ALL SELECT L.ID_LOTE_ABATE ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, "
                "L.NUMERO_LOTE NUMERO_LOTE, OC.ID_ORDEM_COMPRA_GADO ID_ORDEM_COMPRA_GADO, "
                "RA.ID_DIA ID_DIA, RA.CRACHA CRACHA, RA.NUMERO_BRINCO NUMERO_BRINCO, "
                "RA.SEQUENCIA_ABATE SEQUENCIA_ABATE, RA.ID_REGISTRO_ABATE ID_REGISTRO_ABATE, "
                "RA.SEXO SEXO, RA.DATA_ABATE DATA_ABATE, RA.ID_IDADE ID_IDADE, "
                "I.CODIGO_IDADE CODIGO_IDADE, "
                "MONTHS_BETWEEN(%1, DIA.DATA_NASCIMENTO) IDADE_MESES, RA.ID_RACA ID_RACA, "
                "RACA.CODIGO_RACA CODIGO_RACA, RACA.DESCRICAO DESCRICAO_RACA, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'S#D.I.A.') EXISTE_DESCLASSIFICACAO_SEXO, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'I#D.I.A.') EXISTE_DESCLASSIFICACAO_IDADE, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'R#D.I.A.') EXISTE_DESCLASSIFICACAO_RACA, "
            "(SELECT SUM((SELECT SUM(LC.QUANTIDADE) "
                        "FROM TULKO_PEC.LOTE_ABATE_CURRAL LC "
                        "WHERE LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO "
                        "AND LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE)) "
                "FROM TULKO_PEC.ITEM_RECEBIMENTO_GADO IR ,TULKO_PEC.RECEBIMENTO_GADO RE "
                "WHERE IR.ID_RECEBIMENTO_GADO = RE.ID_RECEBIMENTO_GADO "
                "AND RE.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) QUANTIDADE_CABECAS, "
            "(SELECT COUNT(RA.SEQUENCIA_ABATE) "
                "FROM TULKO_PEC.REGISTRO_ABATE RA "
                "WHERE RA.DATA_ABATE = :DATA_ABATE "
                "AND RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_CABECAS_CRACHA, "
                    "ECG.DESCRICAO DESCRICAO_ESPECIE, DA.SIGLA SIGLA, "
                    "RA.PROCEDENCIA_CALHA PROCEDENCIA_CALHA, RA.PROCEDENCIA_FINAL PROCEDENCIA_FINAL, "
                    "DA.EXIGENCIA_CRONOLOGIA EXIGENCIA_CRONOLOGIA, "
                    "DA.MES_MININO_CRONOLOGIA MES_MININO_CRONOLOGIA, "
                    "DA.MES_MAXIMO_CRONOLOGIA MES_MAXIMO_CRONOLOGIA, "
                    "DA.MOTIVO_DESCLASS_CRONOLOGIA MOTIVO_DESCLASS_CRONOLOGIA, "
                    "DA.ID_DESTINO_ABATE ID_DESTINO_ABATE, RA.ID_ESPECIE ID_ESPECIE "
            "FROM TULKO_PEC.REGISTRO_ABATE RA "
            "JOIN TULKO_PEC.LOTE_ABATE L ON RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE "
            "JOIN TULKO_PEC.ORDEM_COMPRA_GADO OC ON L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO "
            "LEFT JOIN TULKO_PEC.IDADE I ON RA.ID_IDADE = I.ID_IDADE "
            "LEFT JOIN TULKO_PEC.DIA DIA ON RA.ID_DIA = DIA.ID_DIA "
            "LEFT JOIN TULKO_PEC.RACA RACA ON RA.ID_RACA = RACA.ID_RACA "
            "LEFT JOIN TULKO_PEC.ESPECIE_GADO ECG ON RA.ID_ESPECIE = ECG.ID_ESPECIE_GADO "
            "LEFT JOIN TULKO_PEC.DESTINO_ABATE DA ON L.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE "
            "WHERE RA.DATA_ABATE = :DATA_ABATE "
            "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA "
            "AND RA.CRACHA = :CRACHA "
            "AND :TIPO = 'C') TMP "
        "LEFT JOIN TULKO_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = TMP.PROCEDENCIA_CALHA").arg(QLatin1String(clock));
}

// The slaughter record of a label (sequence) or badge on a slaughter date for a company, with its lot,
// age class, DIA, breed, genre and destination. A destination assigned at the gutter overrides the lot's
// destination column by column. Oracle's driver binds every date as a timestamp with time zone, which would
// make Oracle convert the indexed date column on each row: the date parameter is cast instead.
const Statement Q_RegistroAbate{entries, "Q_RegistroAbate",
        "SELECT TMP.ID_LOTE_ABATE, TMP.SEQUENCIA_LOTE, TMP.NUMERO_LOTE, TMP.ID_ORDEM_COMPRA_GADO, "
            "TMP.ID_DIA, TMP.CRACHA, TMP.NUMERO_BRINCO, TMP.SEQUENCIA_ABATE, TMP.ID_REGISTRO_ABATE, "
            "TMP.SEXO, TMP.DATA_ABATE, TMP.ID_IDADE, TMP.CODIGO_IDADE, TMP.IDADE_MESES, TMP.ID_RACA, "
            "TMP.CODIGO_RACA, TMP.DESCRICAO_RACA, TMP.EXISTE_DESCLASSIFICACAO_SEXO, "
            "TMP.EXISTE_DESCLASSIFICACAO_IDADE, TMP.EXISTE_DESCLASSIFICACAO_RACA, "
            "TMP.QUANTIDADE_CABECAS, TMP.QUANTIDADE_CABECAS_CRACHA, TMP.DESCRICAO_ESPECIE, "
            "NVL(D.SIGLA, TMP.SIGLA) SIGLA, TMP.PROCEDENCIA_CALHA, "
            "TMP.PROCEDENCIA_CALHA PROCEDENCIA_FINAL, "
            "NVL(D.EXIGENCIA_CRONOLOGIA, TMP.EXIGENCIA_CRONOLOGIA) EXIGENCIA_CRONOLOGIA, "
            "NVL(D.MES_MININO_CRONOLOGIA, TMP.MES_MININO_CRONOLOGIA) MES_MININO_CRONOLOGIA, "
            "NVL(D.MES_MAXIMO_CRONOLOGIA, TMP.MES_MAXIMO_CRONOLOGIA) MES_MAXIMO_CRONOLOGIA, "
            "NVL(D.MOTIVO_DESCLASS_CRONOLOGIA, TMP.MOTIVO_DESCLASS_CRONOLOGIA) MOTIVO_DESCLASS_CRONOLOGIA, "
            "NVL(D.ID_DESTINO_ABATE, TMP.ID_DESTINO_ABATE) ID_DESTINO_ABATE, TMP.ID_ESPECIE "
        "FROM (SELECT L.ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, "
            "OC.ID_ORDEM_COMPRA_GADO, RA.ID_DIA, RA.CRACHA, RA.NUMERO_BRINCO, RA.SEQUENCIA_ABATE, "
            "RA.ID_REGISTRO_ABATE, RA.SEXO, RA.DATA_ABATE, RA.ID_IDADE, I.CODIGO_IDADE, "
            "MONTHS_BETWEEN(SYSDATE, DIA.DATA_NASCIMENTO) IDADE_MESES, RA.ID_RACA, RACA.CODIGO_RACA, "
            "RACA.DESCRICAO DESCRICAO_RACA, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'S#D.I.A.') EXISTE_DESCLASSIFICACAO_SEXO, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'I#D.I.A.') EXISTE_DESCLASSIFICACAO_IDADE, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'R#D.I.A.') EXISTE_DESCLASSIFICACAO_RACA, "
            "(SELECT SUM((SELECT SUM(LC.QUANTIDADE) "
                        "FROM TULKO_PEC.LOTE_ABATE_CURRAL LC "
                        "WHERE LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO "
                        "AND LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE)) "
                "FROM TULKO_PEC.ITEM_RECEBIMENTO_GADO IR ,TULKO_PEC.RECEBIMENTO_GADO RE "
                "WHERE IR.ID_RECEBIMENTO_GADO = RE.ID_RECEBIMENTO_GADO "
                "AND RE.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) QUANTIDADE_CABECAS, "
            "(SELECT COUNT(RA.SEQUENCIA_ABATE) "
                "FROM TULKO_PEC.REGISTRO_ABATE RA "
                "WHERE RA.DATA_ABATE = CAST(:DATA_ABATE AS DATE) "
                "AND RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_CABECAS_CRACHA, "
                    "ECG.DESCRICAO DESCRICAO_ESPECIE, DA.SIGLA, RA.PROCEDENCIA_CALHA, "
                    "RA.PROCEDENCIA_FINAL, DA.EXIGENCIA_CRONOLOGIA, DA.MES_MININO_CRONOLOGIA, "
                    "DA.MES_MAXIMO_CRONOLOGIA, DA.MOTIVO_DESCLASS_CRONOLOGIA, DA.ID_DESTINO_ABATE, "
                    "RA.ID_ESPECIE "
            "FROM TULKO_PEC.ORDEM_COMPRA_GADO OC, TULKO_PEC.LOTE_ABATE L, TULKO_PEC.RACA, "
                "TULKO_PEC.IDADE I, TULKO_PEC.DIA, TULKO_PEC.REGISTRO_ABATE RA, "
                "TULKO_PEC.ESPECIE_GADO ECG, TULKO_PEC.DESTINO_ABATE DA "
            "WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE "
            "AND L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO "
            "AND RA.ID_IDADE = I.ID_IDADE(+) "
            "AND RA.ID_DIA = DIA.ID_DIA(+) "
            "AND RA.ID_RACA = RACA.ID_RACA(+) "
            "AND RA.ID_ESPECIE = ECG.ID_ESPECIE_GADO(+) "
            "AND L.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE(+) "
            "AND RA.DATA_ABATE = CAST(:DATA_ABATE AS DATE) "
            "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA "
            "AND RA.SEQUENCIA_ABATE = :SEQUENCIA_ABATE "
            "AND :TIPO = 'E' "
            "UNION ALL SELECT L.ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, "
                "OC.ID_ORDEM_COMPRA_GADO, RA.ID_DIA, RA.CRACHA, RA.NUMERO_BRINCO, RA.SEQUENCIA_ABATE, "
                "RA.ID_REGISTRO_ABATE, RA.SEXO, RA.DATA_ABATE, RA.ID_IDADE, I.CODIGO_IDADE, "
                "MONTHS_BETWEEN(SYSDATE, DIA.DATA_NASCIMENTO) IDADE_MESES, RA.ID_RACA, RACA.CODIGO_RACA, "
                "RACA.DESCRICAO DESCRICAO_RACA, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'S#D.I.A.') EXISTE_DESCLASSIFICACAO_SEXO, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'I#D.I.A.') EXISTE_DESCLASSIFICACAO_IDADE, "
            "(SELECT COUNT(1) "
                "FROM TULKO_PEC.HISTORICO_ANOMALIA H "
                "WHERE H.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
                "AND H.MOTIVO_DESCLASSIFICACAO = 'R#D.I.A.') EXISTE_DESCLASSIFICACAO_RACA, "
            "(SELECT SUM((SELECT SUM(LC.QUANTIDADE) "
                        "FROM TULKO_PEC.LOTE_ABATE_CURRAL LC "
                        "WHERE LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO "
                        "AND LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE)) "
                "FROM TULKO_PEC.ITEM_RECEBIMENTO_GADO IR ,TULKO_PEC.RECEBIMENTO_GADO RE "
                "WHERE IR.ID_RECEBIMENTO_GADO = RE.ID_RECEBIMENTO_GADO "
                "AND RE.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) QUANTIDADE_CABECAS, "
            "(SELECT COUNT(RA.SEQUENCIA_ABATE) "
                "FROM TULKO_PEC.REGISTRO_ABATE RA "
                "WHERE RA.DATA_ABATE = CAST(:DATA_ABATE AS DATE) "
                "AND RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_CABECAS_CRACHA, "
                    "ECG.DESCRICAO DESCRICAO_ESPECIE, DA.SIGLA, RA.PROCEDENCIA_CALHA, "
                    "RA.PROCEDENCIA_FINAL, DA.EXIGENCIA_CRONOLOGIA, DA.MES_MININO_CRONOLOGIA, "
                    "DA.MES_MAXIMO_CRONOLOGIA, DA.MOTIVO_DESCLASS_CRONOLOGIA, DA.ID_DESTINO_ABATE, "
                    "RA.ID_ESPECIE "
            "FROM TULKO_PEC.ORDEM_COMPRA_GADO OC, TULKO_PEC.LOTE_ABATE L, TULKO_PEC.RACA, "
                "TULKO_PEC.IDADE I, TULKO_PEC.DIA, TULKO_PEC.REGISTRO_ABATE RA, "
                "TULKO_PEC.ESPECIE_GADO ECG, TULKO_PEC.DESTINO_ABATE DA "
            "WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE "
            "AND L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO "
            "AND RA.ID_IDADE = I.ID_IDADE(+) "
            "AND RA.ID_DIA = DIA.ID_DIA(+) "
            "AND RA.ID_RACA = RACA.ID_RACA(+) "
            "AND RA.ID_ESPECIE = ECG.ID_ESPECIE_GADO(+) "
            "AND L.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE(+) "
            "AND RA.DATA_ABATE = CAST(:DATA_ABATE AS DATE) "
            "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA "
            "AND RA.CRACHA = :CRACHA "
            "AND :TIPO = 'C') TMP, TULKO_PEC.DESTINO_ABATE D "
        "WHERE D.ID_DESTINO_ABATE(+) = TMP.PROCEDENCIA_CALHA",
    {.sqlite = registroAbateAnsi("SYSDATE()"), .postgresql = registroAbateAnsi("TULKO.SYSDATE()")}};

// Traceability codes of the destination of a lot.
const Statement Q_SiglaRastreabilidade{entries, "Q_SiglaRastreabilidade",
        "SELECT V.SIGLA , V.IDENTIFICACAO_SIGLA "
        "FROM TULKO_PEC.V_SIGLA_IDENT_RASTREABILIDADE V , TULKO_PEC.LOTE_ABATE LO "
        "WHERE V.ID_DESTINO_PROCEDENCIA = LO.ID_DESTINO_ABATE "
        "AND LO.ID_LOTE_ABATE = :ID_LOTE_ABATE"};

// Position of each record in its lot, by record key.
const Statement qryBuscaOrdemAbate{entries, "qryBuscaOrdemAbate",
        "SELECT row_number() over(partition by RA.ID_LOTE_ABATE "
            "order by RA.ID_REGISTRO_ABATE) ordem, RA.id_registro_abate "
        "FROM TULKO_PEC.REGISTRO_ABATE RA "
        "WHERE RA.ID_LOTE_ABATE = :id_lote_abate"};

// The DIA record of an animal.
const Statement Q_DIA{entries, "Q_DIA",
        "select d.id_dia ,d.idade_meses ,d.id_idade "
        "from tulko_pec.dia d "
        "where d.id_dia = :id_dia"};

// Genres valid for an age class (0 = any class), of one species (0 = any species): those linked to the
// class plus those linked to no class at all.
const Statement Q_ValidaIdadeGenero{entries, "Q_ValidaIdadeGenero",
        "SELECT DISTINCT ID_GENERO "
        "FROM( SELECT I.CODIGO_IDADE , I.ID_IDADE , GI.ID_GENERO , E.ID_ESPECIE_GADO "
            "FROM TULKO_PEC.GENERO G , TULKO_PEC.GENERO_IDADE GI , TULKO_PEC.IDADE I , "
                "TULKO_PEC.ESPECIE_GADO E "
            "WHERE E.ID_GENERO = G.ID_GENERO "
            "AND E.ID_ESPECIE_GADO = DECODE (:ID_ESPECIE_GADO , 0 , E.ID_ESPECIE_GADO , :ID_ESPECIE_GADO ) "
            "AND GI.ID_GENERO = G.ID_GENERO "
            "AND GI.ID_IDADE = I.ID_IDADE "
            "AND GI.ID_IDADE = DECODE (:ID_IDADE, 0 , GI.ID_IDADE , :ID_IDADE ) "
            "UNION ALL SELECT 0 CODIGO_IDADE , 0 ID_IDADE , G.ID_GENERO , E.ID_ESPECIE_GADO "
            "FROM TULKO_PEC.GENERO G , TULKO_PEC.ESPECIE_GADO E "
            "WHERE E.ID_GENERO = G.ID_GENERO "
            "AND E.ID_ESPECIE_GADO = DECODE (:ID_ESPECIE_GADO , 0 , E.ID_ESPECIE_GADO , :ID_ESPECIE_GADO ) "
            "AND NOT EXISTS ( "
                "SELECT 1 "
                "FROM TULKO_PEC.GENERO_IDADE GI "
                "WHERE GI.ID_GENERO = G.ID_GENERO ) ) TMP",
    // The server's asks only what it needs: a species' group and a link's class are references that are
    // never empty and always found, so the joins to GENERO and IDADE add no row and take none away.
    {.postgresql =
        "SELECT DISTINCT ID_GENERO "
        "FROM( SELECT GI.ID_GENERO "
            "FROM TULKO_PEC.GENERO_IDADE GI , TULKO_PEC.ESPECIE_GADO E "
            "WHERE E.ID_GENERO = GI.ID_GENERO "
            "AND E.ID_ESPECIE_GADO = DECODE (:ID_ESPECIE_GADO , 0 , E.ID_ESPECIE_GADO , :ID_ESPECIE_GADO ) "
            "AND GI.ID_IDADE = DECODE (:ID_IDADE, 0 , GI.ID_IDADE , :ID_IDADE ) "
            "UNION ALL SELECT E.ID_GENERO "
            "FROM TULKO_PEC.ESPECIE_GADO E "
            "WHERE E.ID_ESPECIE_GADO = DECODE (:ID_ESPECIE_GADO , 0 , E.ID_ESPECIE_GADO , :ID_ESPECIE_GADO ) "
            "AND NOT EXISTS ( "
                "SELECT 1 "
                "FROM TULKO_PEC.GENERO_IDADE GI "
                "WHERE GI.ID_GENERO = E.ID_GENERO ) ) TMP"}};

// Genres offered for a lot and sex ("X" = both), among the valid genres under key 10 of the key table. The
// server engine's DECODE needs the type of the bound sex, and its subqueries a name.
const Statement Q_Genero{entries, "Q_Genero",
        "SELECT * "
        "FROM (select e.id_especie_gado ,e.descricao "
            "from tulko_pec.especie_gado e, tulko_pec.ordem_compra_gado oc, tulko_pec.lote_abate l, "
                "tulko_pec.parametros p , tulko_pec.genero g "
            "WHERE p.codigo_empresa = oc.codigo_empresa "
            "AND p.abate_genero_nao_negociado = 1 "
            "AND oc.id_ordem_compra_gado = l.id_ordem_compra_gado "
            "AND l.id_lote_abate = :id_lote_abate "
            "AND G.ID_GENERO = E.ID_GENERO "
            "AND e.ativo = 1 "
            "and e.sexo = decode(:sexo,'X',e.sexo,:sexo) "
            "AND G.ID_GENERO IN (SELECT C.NUMERO "
                "FROM TULKO.CLAUSULA_IN C "
                "WHERE C.CHAVE = 10 ) "
            "UNION ALL select e.id_especie_gado ,e.descricao "
            "from tulko_pec.especie_gado e, tulko_pec.item_ordem_compra_gado i, "
                "tulko_pec.ordem_compra_gado oc, tulko_pec.lote_abate l, tulko_pec.parametros p, "
                "tulko_pec.genero g "
            "WHERE p.codigo_empresa = oc.codigo_empresa "
            "AND oc.id_ordem_compra_gado = i.id_ordem_compra_gado "
            "AND i.id_especie_gado = e.id_especie_gado "
            "AND p.abate_genero_nao_negociado = 0 "
            "AND oc.id_ordem_compra_gado = l.id_ordem_compra_gado "
            "AND G.ID_GENERO = E.ID_GENERO "
            "AND l.id_lote_abate = :id_lote_abate "
            "and e.sexo = decode(:sexo,'X',e.sexo,:sexo) "
            "AND G.ID_GENERO IN (SELECT C.NUMERO "
                "FROM TULKO.CLAUSULA_IN C "
                "WHERE C.CHAVE = 10 ) "
            "AND e.ativo = 1) "
        "order by descricao",
    // The server's asks what the rows depend on apart from what they are: the lot's purchase order and its
    // company's setting (at most one row each, by their keys) as one condition of each branch, and the
    // genre's group on the species itself (its reference to GENERO is never empty and always found). The
    // same rows, and a generic plan that no longer walks every purchase order probing the lots.
    {.postgresql =
        "SELECT * "
        "FROM (select e.id_especie_gado ,e.descricao "
            "from tulko_pec.especie_gado e "
            "WHERE e.ativo = 1 "
            "and e.sexo = decode(CAST(:sexo AS VARCHAR),'X',e.sexo,CAST(:sexo AS VARCHAR)) "
            "AND E.ID_GENERO IN (SELECT C.NUMERO "
                "FROM pg_temp.CLAUSULA_IN C "
                "WHERE C.CHAVE = 10 ) "
            "AND EXISTS (SELECT 1 "
                "FROM tulko_pec.ordem_compra_gado oc, tulko_pec.parametros p "
                "WHERE oc.id_ordem_compra_gado = (SELECT l.id_ordem_compra_gado "
                    "FROM tulko_pec.lote_abate l "
                    "WHERE l.id_lote_abate = :id_lote_abate) "
                "AND p.codigo_empresa = oc.codigo_empresa "
                "AND p.abate_genero_nao_negociado = 1) "
            "UNION ALL select e.id_especie_gado ,e.descricao "
            "from tulko_pec.especie_gado e, tulko_pec.item_ordem_compra_gado i "
            "WHERE i.id_especie_gado = e.id_especie_gado "
            "AND i.id_ordem_compra_gado = (SELECT l.id_ordem_compra_gado "
                "FROM tulko_pec.lote_abate l "
                "WHERE l.id_lote_abate = :id_lote_abate) "
            "AND EXISTS (SELECT 1 "
                "FROM tulko_pec.ordem_compra_gado oc, tulko_pec.parametros p "
                "WHERE oc.id_ordem_compra_gado = (SELECT l.id_ordem_compra_gado "
                    "FROM tulko_pec.lote_abate l "
                    "WHERE l.id_lote_abate = :id_lote_abate) "
                "AND p.codigo_empresa = oc.codigo_empresa "
                "AND p.abate_genero_nao_negociado = 0) "
            "and e.sexo = decode(CAST(:sexo AS VARCHAR),'X',e.sexo,CAST(:sexo AS VARCHAR)) "
            "AND E.ID_GENERO IN (SELECT C.NUMERO "
                "FROM pg_temp.CLAUSULA_IN C "
                "WHERE C.CHAVE = 10 ) "
            "AND e.ativo = 1) GENEROS "
        "order by descricao"}};

// Whether a destination disqualifies under an active motive.
const Statement Q_MotivoDesclassifica{entries, "Q_MotivoDesclassifica",
        "SELECT dm.desclassifica "
        "FROM tulko_pec.destino_abate_motivo dm, tulko_pec.destino_abate d , "
            "tulko_pec.motivo_desclassificacao m "
        "WHERE dm.motivo_desclassificacao = :sigla_motivo "
        "AND d.sigla = :sigla_destino "
        "AND m.sigla = dm.motivo_desclassificacao "
        "AND NVL(m.ATIVO,1) = 1 "
        "AND d.id_destino_abate = dm.id_destino_abate"};

// The destination a record moves to under a chronology motive, when that destination also refuses the
// class's last month.
const Statement Q_ValidaMotivoCronologia{entries, "Q_ValidaMotivoCronologia",
        "select d.descricao , d.motivo_desclass_cronologia , d.id_destino_abate "
        "from tulko_pec.destino_abate d "
        "where tulko_pec.pkg_historico_anomalia.retorna_proxima_procedencia(:id_registro_abate , "
            "'CRO', :motivo , 0, 'AB', :id_procedencia ) = d.id_destino_abate "
        "and d.exigencia_cronologia = 1 "
        "and d.ativo = 1 "
        "and not (:faixa_mes_final BETWEEN D.MES_MININO_CRONOLOGIA AND D.MES_MAXIMO_CRONOLOGIA )",
    {.sqlite =
        "select d.descricao , d.motivo_desclass_cronologia , d.id_destino_abate "
        "from tulko_pec.destino_abate d "
        "where RETORNA_PROXIMA_PROCEDENCIA(:id_registro_abate , 'CRO', :motivo , 0, 'AB', "
            ":id_procedencia ) = d.id_destino_abate "
        "and d.exigencia_cronologia = 1 "
        "and d.ativo = 1 "
        "and not (:faixa_mes_final BETWEEN D.MES_MININO_CRONOLOGIA AND D.MES_MAXIMO_CRONOLOGIA )",
     .postgresql =
        "select d.descricao , d.motivo_desclass_cronologia , d.id_destino_abate "
        "from tulko_pec.destino_abate d "
        "where tulko_pec.retorna_proxima_procedencia(:id_registro_abate , 'CRO', :motivo , 0, 'AB', "
            ":id_procedencia ) = d.id_destino_abate "
        "and d.exigencia_cronologia = 1 "
        "and d.ativo = 1 "
        "and not (:faixa_mes_final BETWEEN D.MES_MININO_CRONOLOGIA AND D.MES_MAXIMO_CRONOLOGIA )"}};

// The age class of a code (MES = 0), or the class whose months hold an age (MES = 1, not used by the
// station).
const Statement Q_Idade{entries, "Q_Idade",
        "SELECT /*PRG #8445*/ I.* "
        "FROM TULKO_PEC.IDADE I "
        "WHERE ((:MES = 1) "
            "and (:IDADE_MESES BETWEEN I.MESES_INICIO AND I.MESES_FIM)) "
        "or ((:MES = 0) "
            "and (I.CODIGO_IDADE = :CODIGO_IDADE))"};

// Whether an age class code is registered. The code is bound as text and compared with the numeric code
// column, which converts it (blanks around it allowed) in both dialects.
const Statement ExisteIdade{entries, "ExisteIdade",
        " Select 1\n"
        "   from tulko_pec.idade i \n"
        "  where i.codigo_idade = :id_dade "};

// The age class a slaughter record holds now, read inside the confirmation's transaction; Oracle and the
// server engine lock the row until the transaction ends (the embedded database's write transaction already
// holds its lock).
const Statement IdadeGravadaRegistroAbate{entries, "IdadeGravadaRegistroAbate",
        "SELECT ID_IDADE "
        "FROM TULKO_PEC.REGISTRO_ABATE "
        "WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE "
        "FOR UPDATE",
    {.sqlite =
        "SELECT ID_IDADE "
        "FROM TULKO_PEC.REGISTRO_ABATE "
        "WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"}};

// The classification a record holds, read after a commit whose answer was lost. The row's lock waits for the
// lost session's transaction to end, committed or undone, so that what is read is its outcome.
const Statement ClassificacaoRegistroAbate{entries, "ClassificacaoRegistroAbate",
        "SELECT ID_IDADE ,ID_ESPECIE ,DATA_CRONOLOGIA ,USUARIO_CRONOLOGIA "
        "FROM TULKO_PEC.REGISTRO_ABATE "
        "WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE "
        "FOR UPDATE",
    {.sqlite =
        "SELECT ID_IDADE ,ID_ESPECIE ,DATA_CRONOLOGIA ,USUARIO_CRONOLOGIA "
        "FROM TULKO_PEC.REGISTRO_ABATE "
        "WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"}};

// The confirmed age class and genre of a slaughter record, stamped with this control point, the server
// clock and the database user. ID_IDADE_PONTO1 keeps the class the record first had.
const Statement AtualizaRegistroAbate{entries, "AtualizaRegistroAbate",
        "UPDATE TULKO_PEC.REGISTRO_ABATE "
        "SET ID_IDADE = :ID_IDADE ,ID_IDADE_PONTO1 = NVL(ID_IDADE_PONTO1,ID_IDADE) ,"
            "ULTIMO_PONTO_ATUALIZADO = 'CRO' ,DATA_CRONOLOGIA = :DATA_CRONOLOGIA ,"
            "USUARIO_CRONOLOGIA = :USUARIO_CRONOLOGIA ,ID_ESPECIE = :ID_ESPECIE "
        "WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"};

// The anomaly history rows of a record under one motive.
const Statement ExcluiHistoricoMotivo{entries, "ExcluiHistoricoMotivo",
        "DELETE "
        "FROM TULKO_PEC.HISTORICO_ANOMALIA "
        "WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE "
        "AND MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO"};

// The chronology anomalies of a record recorded by this control point (or by none): every motive that an
// active destination demanding a chronology window records.
const Statement ExcluiHistoricoCronologia{entries, "ExcluiHistoricoCronologia",
        "DELETE "
        "FROM TULKO_PEC.HISTORICO_ANOMALIA "
        "WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE "
        "AND MOTIVO_DESCLASSIFICACAO IN (select d.motivo_desclass_cronologia "
            "from tulko_pec.destino_abate d "
            "where d.exigencia_cronologia = 1 "
            "and d.ativo = 1 ) "
        "AND NVL(PONTO_CONTROLE, 'CRO' ) = 'CRO'"};

// One anomaly history row; the key comes from the history sequence (in the embedded database, from the
// key column itself). The server engine runs no anonymous block from a client, and its NVL needs the type
// of the bound control point.
const Statement InsereHistoricoAnomalia{entries, "InsereHistoricoAnomalia",
        "BEGIN INSERT INTO TULKO_PEC.HISTORICO_ANOMALIA(ID_HISTORICO_ANOMALIA ,ID_REGISTRO_ABATE "
            ",RESULTADO_CLASSIFICACAO ,MOTIVO_DESCLASSIFICACAO ,PONTO_CONTROLE) "
        "VALUES (TULKO_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL ,:ID_REGISTRO_ABATE "
            ",:RESULTADO_CLASSIFICACAO ,:MOTIVO_DESCLASSIFICACAO ,NVL(:PONTO_CONTROLE, 'CAL' ) ); END ;",
    {.sqlite =
        "INSERT INTO TULKO_PEC.HISTORICO_ANOMALIA(ID_HISTORICO_ANOMALIA ,ID_REGISTRO_ABATE "
            ",RESULTADO_CLASSIFICACAO ,MOTIVO_DESCLASSIFICACAO ,PONTO_CONTROLE) "
        "VALUES (NULL ,:ID_REGISTRO_ABATE ,:RESULTADO_CLASSIFICACAO ,:MOTIVO_DESCLASSIFICACAO "
            ",NVL(:PONTO_CONTROLE, 'CAL' ) )",
     .postgresql =
        "INSERT INTO TULKO_PEC.HISTORICO_ANOMALIA(ID_HISTORICO_ANOMALIA ,ID_REGISTRO_ABATE "
            ",RESULTADO_CLASSIFICACAO ,MOTIVO_DESCLASSIFICACAO ,PONTO_CONTROLE) "
        "VALUES (NEXTVAL('TULKO_PEC.SQ_HISTORICO_ANOMALIA') ,:ID_REGISTRO_ABATE "
            ",:RESULTADO_CLASSIFICACAO ,:MOTIVO_DESCLASSIFICACAO ,NVL(CAST(:PONTO_CONTROLE AS VARCHAR), 'CAL' ) )"}};

// clang-format on

const QVector<const platform::Statement*>& all() {
    return entries.entries();
}

} // namespace station::statements
