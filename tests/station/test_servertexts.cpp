/*
 * Compares two SQL texts of the same statement by running both on one connection with the same
 * parameters and demanding equal answers. plant adds an inactive genre and a company that
 * negotiates its genres to the rows of roadplant, and rows turns each result into strings that can
 * be compared and printed. validGenres ignores the order of the rows, genreList does not. Each
 * test also counts the combinations that returned rows, because two empty answers are equal too
 * and prove nothing.
 */
#include "platform/query.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "station/statements.h"
#include "support/engine.h"
#include "support/roadplant.h"

#include <QTest>

using platform::ParamType;

namespace {

// The server's text of the genre list before it was shaped for its generic plan: every table joined.
const QString generoAntes = QStringLiteral(
    "SELECT * FROM (select e.id_especie_gado ,e.descricao from tulko_pec.especie_gado e, "
    "tulko_pec.ordem_compra_gado oc, tulko_pec.lote_abate l, tulko_pec.parametros p , tulko_pec.genero g "
    "WHERE p.codigo_empresa = oc.codigo_empresa AND p.abate_genero_nao_negociado = 1 "
    "AND oc.id_ordem_compra_gado = l.id_ordem_compra_gado AND l.id_lote_abate = :id_lote_abate "
    "AND G.ID_GENERO = E.ID_GENERO AND e.ativo = 1 "
    "and e.sexo = decode(CAST(:sexo AS VARCHAR),'X',e.sexo,CAST(:sexo AS VARCHAR)) "
    "AND G.ID_GENERO IN (SELECT C.NUMERO FROM pg_temp.CLAUSULA_IN C WHERE C.CHAVE = 10 ) "
    "UNION ALL select e.id_especie_gado ,e.descricao from tulko_pec.especie_gado e, "
    "tulko_pec.item_ordem_compra_gado i, tulko_pec.ordem_compra_gado oc, tulko_pec.lote_abate l, "
    "tulko_pec.parametros p, tulko_pec.genero g WHERE p.codigo_empresa = oc.codigo_empresa "
    "AND oc.id_ordem_compra_gado = i.id_ordem_compra_gado AND i.id_especie_gado = e.id_especie_gado "
    "AND p.abate_genero_nao_negociado = 0 AND oc.id_ordem_compra_gado = l.id_ordem_compra_gado "
    "AND G.ID_GENERO = E.ID_GENERO AND l.id_lote_abate = :id_lote_abate "
    "and e.sexo = decode(CAST(:sexo AS VARCHAR),'X',e.sexo,CAST(:sexo AS VARCHAR)) "
    "AND G.ID_GENERO IN (SELECT C.NUMERO FROM pg_temp.CLAUSULA_IN C WHERE C.CHAVE = 10 ) "
    "AND e.ativo = 1) GENEROS order by descricao");

// Opens the query itself, so text and parameters must be set before the call. Each row becomes its
// values joined by a slash, in the order the engine returned them, which lets genreList check the
// order.
QStringList rows(platform::Query& q, const QStringList& columns) {
    q.open();
    QStringList all;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (const QString& column : columns)
            values << q.asString(column);
        all << values.join(u'/');
    }
    return all;
}

} // namespace

// Where an engine's text of a statement is shaped apart from the one it ran before (the server's, for its
// generic plans), it returns the same rows, in the same order, on a plant with every case: genres linked
// to classes and to none, one inactive, both sexes, a lot whose purchase order negotiates its genres and one
// that takes every genre, a lot that does not exist, and the key table full, partial and empty.
class TestServerTexts : public QObject {
    Q_OBJECT

    static void plant(StationFixture& f) {
        // Comes first because the rows below point to genre 1 and to species 11 and 30, which are
        // not inserted here.
        roadplant::build(f);
        // Only ATIVO keeps this one out: genre 1 is in two of the key lists genreList uses, and M
        // is one of its sexes. It would show up as soon as a text lost its check on ATIVO.
        f.insert(QStringLiteral("ESPECIE_GADO"), {{QStringLiteral("ID_ESPECIE_GADO"), 40},
                                                  {QStringLiteral("DESCRICAO"), QStringLiteral("Inativo")},
                                                  {QStringLiteral("ID_GENERO"), 1},
                                                  {QStringLiteral("SEXO"), QStringLiteral("M")},
                                                  {QStringLiteral("ATIVO"), 0}});
        // Company 2 takes only the genres its purchase orders negotiate: 30 and 11 for its lot 2.
        f.insert(QStringLiteral("PARAMETROS"),
                 {{QStringLiteral("CODIGO_EMPRESA"), 2}, {QStringLiteral("ABATE_GENERO_NAO_NEGOCIADO"), 0}});
        // The genre list finds a lot's parameters through its order and company: lot 2, order 2,
        // company 2, whose flag 0 selects the half of generoAntes that reads the order's items.
        f.insert(QStringLiteral("ORDEM_COMPRA_GADO"),
                 {{QStringLiteral("ID_ORDEM_COMPRA_GADO"), 2}, {QStringLiteral("CODIGO_EMPRESA"), 2}});
        f.lote(2, 1, 1, 200, 2);
        // 40 is negotiated although inactive, so that half has to filter on ATIVO as well.
        for (const int especie : {30, 11, 40})
            f.insert(QStringLiteral("ITEM_ORDEM_COMPRA_GADO"),
                     {{QStringLiteral("ID_ITEM_ORDEM_COMPRA_GADO"), especie},
                      {QStringLiteral("ID_ORDEM_COMPRA_GADO"), 2},
                      {QStringLiteral("ID_ESPECIE_GADO"), especie}});
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    void validGenres() {
        StationFixture f;
        plant(f);
        const QSqlDatabase db = session::sessionConnection();
        // The Oracle text is the reference and also runs on the test's own connection, so both
        // answers come from the same rows.
        const QString before = station::statements::Q_ValidaIdadeGenero.text(platform::Dialect::Oracle);
        const QString now = station::statements::Q_ValidaIdadeGenero.text(platform::dialectOf(db));
        int cases = 0;
        for (const int idade : {0, 1, 2, 3, 4, 99})
            for (const int especie : {0, 10, 11, 20, 30, 40, 999}) {
                QStringList found[2];
                int i = 0;
                for (const QString& text : {before, now}) {
                    platform::Query q(db);
                    q.setSql(text);
                    q.setParam(QStringLiteral("ID_IDADE"), ParamType::Decimal, idade);
                    q.setParam(QStringLiteral("ID_ESPECIE_GADO"), ParamType::Decimal, especie);
                    found[i] = rows(q, {QStringLiteral("ID_GENERO")});
                    // Sorting takes the order out of the comparison, but duplicates stay and still
                    // count as a difference. The index advances only here, after its last use: 0
                    // holds the reference, 1 the current text.
                    found[i++].sort();
                }
                QVERIFY2(found[0] == found[1],
                         qPrintable(QStringLiteral("class %1, species %2: %3 against %4")
                                        .arg(idade)
                                        .arg(especie)
                                        .arg(found[0].join(u' '), found[1].join(u' '))));
                cases += found[0].isEmpty() ? 0 : 1;
            }
        QVERIFY(cases > 10); // not a comparison of empty answers
    }

    void genreList() {
        StationFixture f;
        plant(f);
        const QSqlDatabase db = session::sessionConnection();
        // Away from the server both names hold the same text, so there the loop only shows that
        // the statement runs and returns rows.
        const QString before = currentEngine() == Engine::Server
                                   ? generoAntes
                                   : station::statements::Q_Genero.text(platform::dialectOf(db));
        const QString now = station::statements::Q_Genero.text(platform::dialectOf(db));
        int cases = 0;
        for (const QList<double>& chave : {QList<double>{1, 2, 3}, QList<double>{1}, QList<double>{3}, {}}) {
            // Clears what the previous list stored under key 10, the key generoAntes reads;
            // otherwise 2 and 3 would still count in the pass for genre 1 alone. The empty list
            // leaves the key without rows, and IN then matches nothing.
            session::LimpaClausulaIn(10);
            session::addNumbersToClausulaIn(10, chave);
            // In SQL a null lot equals no row, so it must give an empty answer, as the unknown lot
            // 77 does.
            for (const QVariant& lote : {QVariant(1), QVariant(2), QVariant(77), QVariant()})
                for (const char* sexo : {"M", "F", "X"}) {
                    QStringList found[2];
                    int i = 0;
                    for (const QString& text : {before, now}) {
                        platform::Query q(db);
                        q.setSql(text);
                        q.setParam(QStringLiteral("id_lote_abate"), ParamType::Decimal, lote);
                        // X takes either sex, because the decode in generoAntes then compares
                        // e.sexo with itself; M and F keep only their own.
                        q.setParam(QStringLiteral("sexo"), ParamType::Text, QString::fromLatin1(sexo));
                        found[i++] =
                            rows(q, {QStringLiteral("ID_ESPECIE_GADO"), QStringLiteral("DESCRICAO")});
                    }
                    QVERIFY2(found[0] == found[1],
                             qPrintable(QStringLiteral("lot %1, sex %2: %3 against %4")
                                            .arg(lote.toString(), QString::fromLatin1(sexo),
                                                 found[0].join(u' '), found[1].join(u' '))));
                    cases += found[0].isEmpty() ? 0 : 1;
                }
        }
        // Of the 48 combinations at most 18 can return rows: 3 lists with keys, by 2 existing
        // lots, by 3 sexes. At least 11 must.
        QVERIFY(cases > 10);
    }
};

QTEST_MAIN(TestServerTexts)
#include "test_servertexts.moc"
