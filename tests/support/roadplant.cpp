/*
 * Fills a StationFixture's database with one small plant, then opens it through the station window
 * (lido) or through a bare road (roadRead). Both call build() themselves, and build() inserts
 * fixed keys, so a test uses one of the three once per fixture. Tests then give the two records
 * DIA or history rows, drive the window, and read the outcome back from the database as text
 * instead of trusting the screen.
 */
#include "support/roadplant.h"

#include "station/classificacaocronologia.h"
#include "station/road.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

namespace roadplant {

namespace {

// Makes a row for StationFixture::insert. A column given twice keeps its last value, and the map
// holds the columns in name order, whatever the order written here.
QVariantMap linha(std::initializer_list<std::pair<QString, QVariant>> valores) {
    QVariantMap row;
    for (const auto& [coluna, valor] : valores)
        row.insert(coluna, valor);
    return row;
}

} // namespace

// Rows go in before the rows that refer to them: classes and groups before their links, motives
// before the destination's list, the lot before its pen and records.
void build(StationFixture& f, const QVariantMap& parametros) {
    f.parametros(parametros);

    // The ranges meet without gap or overlap: 12 months is still class 1 and 13 is class 2, 36 is
    // class 3 and 37 is class 4. Code and key are equal, so a test that types code 2 expects
    // ID_IDADE 2 on file.
    const struct {
        int id;
        const char* descricao;
        int inicio, fim;
    } classes[] = {{1, "Até 12 meses", 0, 12},
                   {2, "13 a 24 meses", 13, 24},
                   {3, "25 a 36 meses", 25, 36},
                   {4, "Mais de 36 meses", 37, 999}};
    for (const auto& c : classes)
        f.insert(QStringLiteral("IDADE"), linha({{"ID_IDADE", c.id},
                                                 {"CODIGO_IDADE", c.id},
                                                 {"DESCRICAO", QString::fromUtf8(c.descricao)},
                                                 {"MESES_INICIO", c.inicio},
                                                 {"MESES_FIM", c.fim}}));
    for (int genero = 1; genero <= 3; ++genero)
        f.insert(QStringLiteral("GENERO"), linha({{"ID_GENERO", genero}}));
    // The first element spells out std::pair so that the bare braces after it convert to the same
    // type. Group 3 has no pair here on purpose: the missing link is what makes it accept any age.
    for (const auto& [genero, idade] : {std::pair{1, 1}, {1, 2}, {2, 3}, {2, 4}})
        f.insert(QStringLiteral("GENERO_IDADE"), linha({{"ID_GENERO", genero}, {"ID_IDADE", idade}}));
    const struct {
        int id;
        const char* descricao;
        int genero;
        const char* sexo;
    } especies[] = {{10, "Boi jovem", 1, "M"},
                    {11, "Novilha", 1, "F"},
                    {20, "Boi adulto", 2, "M"},
                    {30, "Misto", 3, "M"}};
    for (const auto& e : especies)
        f.insert(QStringLiteral("ESPECIE_GADO"), linha({{"ID_ESPECIE_GADO", e.id},
                                                        {"DESCRICAO", QString::fromUtf8(e.descricao)},
                                                        {"ID_GENERO", e.genero},
                                                        {"SEXO", QString::fromLatin1(e.sexo)},
                                                        {"ATIVO", 1}}));

    // The window's upper limit of 24 is also the end of class 2, so classes 1 and 2 lie wholly
    // inside it, while class 3, from 25, starts one month outside.
    f.destino(1, QStringLiteral("UE"), 1, 0, 24, QStringLiteral("CRO-UE"));
    // destino() has just registered "CRO-UE" itself; the DIA motive must be added by hand before
    // the loop links both to the destination.
    f.motivo(QStringLiteral("I#D.I.A."));
    for (const char* motivo : {"CRO-UE", "I#D.I.A."})
        f.insert(QStringLiteral("DESTINO_ABATE_MOTIVO"),
                 linha({{"ID_DESTINO_ABATE", 1},
                        {"MOTIVO_DESCLASSIFICACAO", QString::fromLatin1(motivo)},
                        {"DESCLASSIFICA", 1}}));
    // This also creates purchase order 1, the default order of lote(), which the receipt below
    // refers to.
    f.lote(1, 1);
    // The lot's head count, through its receipt and pen, and a breed, as the screen shows them.
    f.insert(QStringLiteral("RECEBIMENTO_GADO"),
             linha({{"ID_RECEBIMENTO_GADO", 1}, {"ID_ORDEM_COMPRA_GADO", 1}}));
    f.insert(QStringLiteral("ITEM_RECEBIMENTO_GADO"),
             linha({{"ID_ITEM_RECEBIMENTO_GADO", 1}, {"ID_RECEBIMENTO_GADO", 1}}));
    f.insert(QStringLiteral("LOTE_ABATE_CURRAL"), linha({{"ID_LOTE_ABATE_CURRAL", 1},
                                                         {"ID_ITEM_RECEBIMENTO_GADO", 1},
                                                         {"ID_LOTE_ABATE", 1},
                                                         {"QUANTIDADE", 20}}));
    f.insert(QStringLiteral("RACA"), linha({{"ID_RACA", 1}, {"CODIGO_RACA", "NE"}, {"DESCRICAO", "Nelore"}}));
    f.registro(registro, 1,
               linha({{"CRACHA", 123},
                      {"SEQUENCIA_ABATE", 7},
                      {"SEXO", "M"},
                      {"ID_IDADE", 1},
                      {"ID_ESPECIE", 10},
                      {"ID_RACA", 1}}));
    f.registro(
        outroRegistro, 1,
        linha({{"CRACHA", 124}, {"SEQUENCIA_ABATE", 8}, {"SEXO", "M"}, {"ID_IDADE", 1}, {"ID_ESPECIE", 10}}));
}

// The code is handed straight to the window's packet handler, so no reader port or PORT.INI is
// involved. The plant is built before station() creates the window, so the window starts on a
// filled database.
TF_ClassificacaoCronologia* lido(StationFixture& f, const QVariantMap& parametros) {
    build(f, parametros);
    TF_ClassificacaoCronologia* w = f.station();
    if (!w)
        return nullptr;
    // The fallback "C" repeats the default of StationFixture::parametros, because the map holds
    // this column only when the test overrides it. Change both together, or the badge text would
    // be sent to a label station.
    const bool cracha = parametros.value(QStringLiteral("METODO_IDENTIFICA_ANIMAL_ABATE"), "C") == "C";
    w->ComDataPacketPacket(cracha ? QStringLiteral("123") : QStringLiteral("000725062025"));
    return w->road().encontrado ? w : nullptr;
}

// Does by hand what station() does for a window: starts the road, then sets the fixture's
// slaughter date before the read. The kind of station is asked of the started road, not worked out
// from the overrides as in lido. The caller owns the road; when the record is not found it is
// destroyed here and null comes back.
std::unique_ptr<station::Road> roadRead(StationFixture& f, const QVariantMap& parametros) {
    build(f, parametros);
    auto road = std::make_unique<station::Road>();
    road->start();
    road->setSlaughterDate(StationFixture::dataAbate);
    road->ProcessaLeitura(road->badgeStation() ? QStringLiteral("123") : QStringLiteral("000725062025"));
    return road->encontrado ? std::move(road) : nullptr;
}

// The DIA row is inserted first, so the record never points at a key that does not exist yet. Each
// call needs a new idDia, and a null age or class is bound as NULL. An idRegistro not on file
// updates nothing and leaves the DIA row unattached.
void dia(StationFixture& f, int idRegistro, int idDia, const QVariant& idadeMeses, const QVariant& idIdade) {
    f.insert(QStringLiteral("DIA"),
             linha({{"ID_DIA", idDia}, {"IDADE_MESES", idadeMeses}, {"ID_IDADE", idIdade}}));
    f.db.exec(QStringLiteral("UPDATE REGISTRO_ABATE SET ID_DIA = %1 WHERE ID_REGISTRO_ABATE = %2")
                  .arg(idDia)
                  .arg(idRegistro));
}

// The result is fixed to "NE", and the row's own key is left to the database. With record 100,
// motive "CRO-UE" and point "CRO", historicoDe then gives "CRO-UE/CRO/NE".
void historico(StationFixture& f, int idRegistro, const QString& motivo, const QVariant& ponto) {
    f.insert(QStringLiteral("HISTORICO_ANOMALIA"), linha({{"ID_REGISTRO_ABATE", idRegistro},
                                                          {"RESULTADO_CLASSIFICACAO", "NE"},
                                                          {"MOTIVO_DESCLASSIFICACAO", motivo},
                                                          {"PONTO_CONTROLE", ponto}}));
}

// Sorting the texts makes the list independent of the order the engine returns rows in. Repeated
// rows stay repeated, so a motive written twice shows up as two equal entries.
QStringList historicoDe(StationFixture& f, int idRegistro) {
    QSqlQuery q(f.db.raw());
    q.exec(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE, RESULTADO_CLASSIFICACAO FROM "
                          "HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = %1")
               .arg(idRegistro));
    QStringList linhas;
    while (q.next())
        linhas << q.value(0).toString() + u'/' + q.value(1).toString() + u'/' + q.value(2).toString();
    linhas.sort();
    return linhas;
}

QString idIdade(StationFixture& f, int idRegistro) {
    return f.db
        .scalar(QStringLiteral("SELECT ID_IDADE FROM REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1")
                    .arg(idRegistro))
        .toString();
}

// QCOMPARE returns from this helper on a mismatch but does not end the calling test, so a caller
// that must stop has to check for the failure itself.
void classifica(TF_ClassificacaoCronologia* w, const QString& cracha, const QString& idade) {
    w->ComDataPacketPacket(cracha);
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));
    // Without clearing, the typed code would join what the field already holds: a 1 on screen and
    // a typed 2 could read as 12.
    control<QLineEdit>(w, "edtIdade")->clear();
    digita(idade);
    // tecla looks up the focused control at each stroke, so F12 goes to wherever Enter has moved
    // the focus.
    tecla(Qt::Key_Return);
    tecla(Qt::Key_F12);
}

// Two calls give equal texts only if the rows, their columns and their values are equal, so
// comparing them shows whether an action left both tables untouched.
QString retrato(StationFixture& f) {
    QString texto;
    // The key order travels with the table name; without it the same rows could come back in
    // another order and look like a change.
    for (const char* tabela :
         {"REGISTRO_ABATE ORDER BY ID_REGISTRO_ABATE", "HISTORICO_ANOMALIA ORDER BY ID_HISTORICO_ANOMALIA"}) {
        QSqlQuery q(f.db.raw());
        q.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(tabela));
        while (q.next()) {
            const QSqlRecord r = q.record();
            // NULL gets a mark of its own, so a column going from NULL to empty text still changes
            // the result.
            for (int i = 0; i < r.count(); ++i)
                texto += r.fieldName(i) + u'=' +
                         (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString()) + u';';
            texto += u'\n';
        }
    }
    return texto;
}

} // namespace roadplant
