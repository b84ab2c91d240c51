/*
 * Fills a suite database with a small fixed plant for tests of reports. Records hang from lots,
 * lots from purchase orders and orders from a company, so a record's company is found only by
 * following that chain. The rows are inserted from the parents down to the records and their
 * anomalies.
 */
#include "support/reportplant.h"

#include "support/suitedbfixture.h"

namespace reportplant {

void build(SuiteDbFixture& db) {
    // Company 1 owns orders 10 and 11 with lots 100, 101 and 102; company 2 owns order 20 with lot
    // 200. Records 1 and 9 share CRACHA 11, sequence 1 and the date 2025-06-10, so only the
    // company tells them apart, while record 6 repeats both numbers in lot 100 a day later.
    // Records 3 and 8 have no age and no last point, yet 8 has an anomaly. Record 1 has 'I#D.I.A.'
    // at two points, so counting anomaly rows gives 3 where counting its distinct reasons gives 2.
    db.exec(QStringLiteral(
        "INSERT INTO PARAMETROS (CODIGO_EMPRESA, PONTO_DESCLASS_CRONOLOGIA) VALUES (1, 'CRO');"
        "INSERT INTO PARAMETROS (CODIGO_EMPRESA, PONTO_DESCLASS_CRONOLOGIA) VALUES (2, 'CRO');"
        "INSERT INTO IDADE (ID_IDADE, CODIGO_IDADE, DESCRICAO, MESES_INICIO, MESES_FIM) VALUES "
        "(1, 0, 'Dente de leite', 0, 12), (2, 2, '2 dentes', 13, 30), (3, 4, '4 dentes', 31, 36);"
        "INSERT INTO MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, ATIVO) VALUES "
        "('I#D.I.A.', 'Idade divergente do DIA', 1), ('S#D.I.A.', 'Sexo divergente do DIA', 1), "
        "('CRO#UE', 'Fora da janela da UE', 1);"
        "INSERT INTO DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, EXIGENCIA_CRONOLOGIA, "
        "MES_MININO_CRONOLOGIA, MES_MAXIMO_CRONOLOGIA, MOTIVO_DESCLASS_CRONOLOGIA, ATIVO) VALUES "
        "(1, 'MI', 'Mercado interno', 0, NULL, NULL, NULL, 1), (2, 'EXP', 'União Europeia', 1, 0, 30, "
        "'CRO#UE', 1);"
        "INSERT INTO ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) VALUES (10, 1), (11, 1), (20, "
        "2);"
        "INSERT INTO LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, NUMERO_LOTE, ID_ORDEM_COMPRA_GADO, "
        "ID_DESTINO_ABATE) "
        "VALUES (100, 1, 5001, 10, 2), (101, 2, 5002, 11, 1), (102, 1, 5003, 11, 2), (200, 1, 6001, 20, 1);"
        "INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CRACHA, SEQUENCIA_ABATE, DATA_ABATE, "
        "ID_IDADE, ID_IDADE_PONTO1, PROCEDENCIA_CALHA, ULTIMO_PONTO_ATUALIZADO, DATA_CRONOLOGIA, "
        "USUARIO_CRONOLOGIA) VALUES "
        "(1, 100, 11, 1, '2025-06-10', 2, 2, NULL, 'CRO', '2025-06-10 08:01:00', 'ANA'),"
        "(2, 100, 12, 2, '2025-06-10', 3, 2, 1, 'CRO', '2025-06-10 08:05:30', 'ANA'),"
        "(3, 100, 13, 3, '2025-06-10', NULL, NULL, NULL, NULL, NULL, NULL),"
        "(4, 101, 14, 4, '2025-06-10', 1, NULL, NULL, 'CRO', '2025-06-10 08:20:00', 'BRUNO'),"
        "(5, 101, 15, 5, '2025-06-10', 1, 1, NULL, 'CRO', '2025-06-10 08:47:59', 'ANA'),"
        "(9, 200, 11, 1, '2025-06-10', 1, 2, NULL, 'CRO', '2025-06-10 08:02:00', 'CARLA'),"
        "(6, 100, 11, 1, '2025-06-11', 2, 2, NULL, 'CRO', '2025-06-11 07:00:00', 'DIEGO'),"
        "(7, 102, 21, 1, '2025-06-12', 3, 3, NULL, 'CRO', '2025-06-12 09:00:00', 'ANA'),"
        "(8, 102, 22, 2, '2025-06-12', NULL, NULL, NULL, NULL, NULL, NULL);"
        "INSERT INTO HISTORICO_ANOMALIA (ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO, "
        "MOTIVO_DESCLASSIFICACAO, "
        "PONTO_CONTROLE) VALUES "
        "(1, 'NE', 'I#D.I.A.', 'CRO'), (1, 'NE', 'I#D.I.A.', 'CAL'), (1, 'NE', 'CRO#UE', 'CRO'),"
        "(2, 'NE', 'S#D.I.A.', 'CAL'), (9, 'NE', 'I#D.I.A.', 'CRO'),"
        "(7, 'NE', 'CRO#UE', 'CRO'), (8, 'NE', 'CRO#UE', 'CRO');"));
}

} // namespace reportplant
