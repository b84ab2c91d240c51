#include "platform/dialogs.h"
#include "platform/error.h"
#include "session/globallibrary.h"
#include "station/classificacaocronologia.h"
#include "station/registroabatestore.h"
#include "station/telawidgets.h"
#include "station/valorinteiro.h"
#include "support/engine.h"
#include "support/stationfixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <algorithm>
#include <functional>

using station::Nullable;

namespace {

const QColor highlight(247, 234, 164);

// What every lookup case shares: the company's parameters, three age classes, the genres and their
// kinds (genre 3 has no age links, so it is valid at any age), one breed.
void base(StationFixture& fx, const QVariantMap& parametros = {}) {
    fx.parametros(parametros);
    fx.insert("IDADE", {{"ID_IDADE", 1},
                        {"CODIGO_IDADE", 1},
                        {"DESCRICAO", "Até 12"},
                        {"MESES_INICIO", 0},
                        {"MESES_FIM", 12}});
    fx.insert("IDADE", {{"ID_IDADE", 2},
                        {"CODIGO_IDADE", 2},
                        {"DESCRICAO", "13 a 24"},
                        {"MESES_INICIO", 13},
                        {"MESES_FIM", 24}});
    fx.insert("IDADE", {{"ID_IDADE", 3},
                        {"CODIGO_IDADE", 3},
                        {"DESCRICAO", "25 a 36"},
                        {"MESES_INICIO", 25},
                        {"MESES_FIM", 36}});
    for (int genero : {1, 2, 3})
        fx.insert("GENERO", {{"ID_GENERO", genero}});
    fx.db.exec("INSERT INTO GENERO_IDADE (ID_GENERO, ID_IDADE) VALUES (1, 2), (1, 3), (2, 3)");
    fx.db.exec("INSERT INTO ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO, ID_GENERO, SEXO, ATIVO) VALUES"
               " (10, 'BOI', 1, 'M', 1), (11, 'VACA', 2, 'F', 1), (12, 'NOVILHO', 3, 'M', 1),"
               " (13, 'NOVILHA', 3, 'F', 1), (14, 'TOURO', 3, 'M', 0)");
    fx.insert("RACA", {{"ID_RACA", 5}, {"CODIGO_RACA", "NE"}, {"DESCRICAO", "NELORE"}});
}

// Destination 1 ("UE") demands a window of 0 to 30 months under motive CRO30 and validates the age and
// chronology motives.
void destinoUE(StationFixture& fx) {
    fx.destino(1, "UE", 1, 0, 30, "CRO30");
    fx.motivo("I#D.I.A.");
    fx.insert("DESTINO_ABATE_MOTIVO",
              {{"ID_DESTINO_ABATE", 1}, {"MOTIVO_DESCLASSIFICACAO", "I#D.I.A."}, {"DESCLASSIFICA", 1}});
    fx.insert("DESTINO_ABATE_MOTIVO",
              {{"ID_DESTINO_ABATE", 1}, {"MOTIVO_DESCLASSIFICACAO", "CRO30"}, {"DESCLASSIFICA", 1}});
}

// The head count of a lot comes from its pens: two pens of 12 and 8.
void cabecas(StationFixture& fx, int idLote, int idOrdem = 1) {
    fx.insert("RECEBIMENTO_GADO", {{"ID_RECEBIMENTO_GADO", idLote}, {"ID_ORDEM_COMPRA_GADO", idOrdem}});
    for (int item : {1, 2}) {
        fx.insert("ITEM_RECEBIMENTO_GADO",
                  {{"ID_ITEM_RECEBIMENTO_GADO", idLote * 10 + item}, {"ID_RECEBIMENTO_GADO", idLote}});
        fx.insert("LOTE_ABATE_CURRAL", {{"ID_LOTE_ABATE_CURRAL", idLote * 10 + item},
                                        {"ID_ITEM_RECEBIMENTO_GADO", idLote * 10 + item},
                                        {"ID_LOTE_ABATE", idLote},
                                        {"QUANTIDADE", item == 1 ? 12 : 8}});
    }
}

// The standard animal: badge 555, sequence 7, male, class 2, breed NELORE, kind BOI, DIA 50 (20 months).
void boi(StationFixture& fx, int id, int idLote, const QVariantMap& overrides = {}) {
    if (!fx.db.scalar("SELECT 1 FROM DIA WHERE ID_DIA = 50").isValid())
        fx.insert("DIA", {{"ID_DIA", 50},
                          {"DATA_NASCIMENTO", QDate::currentDate().addMonths(-24)},
                          {"IDADE_MESES", 20},
                          {"ID_IDADE", 2}});
    QVariantMap row{{"CRACHA", 555}, {"SEQUENCIA_ABATE", 7}, {"SEXO", "M"},  {"ID_IDADE", 2},
                    {"ID_RACA", 5},  {"ID_ESPECIE", 10},     {"ID_DIA", 50}, {"NUMERO_BRINCO", "BR1"}};
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        row.insert(it.key(), it.value());
    fx.registro(id, idLote, row);
}

// The valid genres under key 10 of the session's key table (the server's is the session's own temporary
// table).
QList<double> chave10() {
    QSqlQuery q(session::sessionConnection());
    q.exec(QStringLiteral("SELECT NUMERO FROM %1 WHERE CHAVE = 10")
               .arg(currentEngine() == Engine::Server ? "pg_temp.CLAUSULA_IN" : "TULKO.CLAUSULA_IN"));
    QList<double> values;
    while (q.next())
        values << q.value(0).toDouble();
    std::sort(values.begin(), values.end());
    return values;
}

QStringList generos(const TF_ClassificacaoCronologia& w) {
    QStringList items;
    for (int i = 0; i < control<station::LookupBox>(w, "DBLkGenero")->count(); ++i)
        items << control<station::LookupBox>(w, "DBLkGenero")->itemText(i);
    return items;
}

QStringList labels(const TF_ClassificacaoCronologia& w) {
    return {control<QLabel>(w, "lblDescricaoSeqLote")->text(), control<QLabel>(w, "lblDescricaoLote")->text(),
            control<QLabel>(w, "lblDescricaoQtd")->text(), control<QLabel>(w, "lblDescricaoDestino")->text(),
            control<QLabel>(w, "lblDescricaoSeqAbate")->text()};
}

// The fields that show a record's values.
QList<QWidget*> camposDeValor(const TF_ClassificacaoCronologia& w) {
    return {control<QLabel>(w, "lblDescricaoSeqLote"),
            control<QLabel>(w, "lblDescricaoLote"),
            control<QLabel>(w, "lblDescricaoQtd"),
            control<QLabel>(w, "lblDescricaoDestino"),
            control<QLabel>(w, "lblDescricaoSeqAbate"),
            control<QLineEdit>(w, "edtCracha"),
            control<QLineEdit>(w, "edtSexo"),
            control<QLineEdit>(w, "edtIdade"),
            control<QComboBox>(w, "cbRaca"),
            control<station::LookupBox>(w, "DBLkGenero"),
            control<QDateEdit>(w, "edtDataAbate")};
}

// The text a field shows and the room it draws it in: a label its contents, an edit its contents less
// the two pixels the edit keeps on each side, a drop-down list the part beside its arrow.
std::pair<QString, int> textoEEspaco(QWidget* campo) {
    if (auto* label = qobject_cast<QLabel*>(campo))
        return {label->text(), label->contentsRect().width()};
    if (auto* data = qobject_cast<QDateEdit*>(campo))
        campo = data->findChild<QLineEdit*>();
    if (auto* edit = qobject_cast<QLineEdit*>(campo))
        return {edit->text(), edit->contentsRect().width() - 4};
    auto* combo = qobject_cast<QComboBox*>(campo);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    return {combo->currentText(),
            combo->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                .width()};
}

// Takes a suite table or view out of the station's reach; the function returned gives it back. The
// embedded database drops it and makes it again from its own definition; the server renames it away and
// back, which keeps its grants.
std::function<void()> tiraDoAlcance(const SuiteDbFixture& db, const QString& objeto) {
    if (db.engine() == Engine::Server) {
        const QString renomeia = QStringLiteral("ALTER TABLE tulko_pec.%1 RENAME TO %2");
        db.exec(renomeia.arg(objeto, objeto + "_fora"));
        return [&db, objeto, renomeia] { db.exec(renomeia.arg(objeto + "_fora", objeto)); };
    }
    const QString ddl =
        db.scalar("SELECT sql FROM TULKO_PEC.sqlite_master WHERE name = '" + objeto + "'").toString();
    if (ddl.isEmpty())
        throw platform::Error("No suite object " + objeto);
    db.exec((ddl.startsWith("CREATE VIEW") ? "DROP VIEW " : "DROP TABLE ") + objeto);
    return [&db, ddl] {
        db.exec(QString(ddl).replace(QRegularExpression("^CREATE (TABLE|VIEW) "), "CREATE \\1 TULKO_PEC."));
    };
}

} // namespace

// The slaughter record lookup, on a station shown on a suite database with exactly the rows each case needs.
class TestLookup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }

    void foundByBadge() {
        StationFixture fx;
        base(fx);
        destinoUE(fx);
        fx.lote(10, 1, 4, 321);
        cabecas(fx, 10);
        boi(fx, 100, 10);
        fx.insert("HISTORICO_ANOMALIA",
                  {{"ID_REGISTRO_ABATE", 100}, {"MOTIVO_DESCLASSIFICACAO", "I#D.I.A."}});
        fx.insert("HISTORICO_ANOMALIA",
                  {{"ID_REGISTRO_ABATE", 100}, {"MOTIVO_DESCLASSIFICACAO", "S#D.I.A."}});
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);

        w->BuscaRegistroAbate("555", "C", 0);

        QVERIFY(w->road().encontrado && w->road().operacaoTela.achouProxSequencia &&
                w->road().operacaoTela.leuCracha);
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::idade);
        QCOMPARE(w->mensagem(), QString("Por Favor informe a Idade!"));
        QCOMPARE(labels(*w), QStringList({"4", "321", "1 - 20", "UE", "7"}));
        QCOMPARE(control<QLineEdit>(w, "edtSexo")->text(), QString("M"));
        QCOMPARE(control<QComboBox>(w, "cbRaca")->count(), 1);
        QCOMPARE(control<QComboBox>(w, "cbRaca")->currentText(), QString("NELORE"));
        QCOMPARE(control<QLineEdit>(w, "edtIdade")->text(), QString("2"));
        QVERIFY(control<QFrame>(w, "pnlEdtIdade")->isEnabled() &&
                control<QLineEdit>(w, "edtIdade")->isEnabled());
        QCOMPARE(w->focusWidget(), control<QLineEdit>(w, "edtIdade"));
        QCOMPARE(control<QLineEdit>(w, "edtIdade")->selectedText(), QString("2"));
        // The age marker, and the confirmation's too since an age is shown.
        QCOMPARE(station::tela::cor(control<QLabel>(w, "pnlAtalhoIdade")), highlight);
        QCOMPARE(station::tela::cor(control<QLabel>(w, "pnlAtalhoConfirma")), highlight);
        QVERIFY(!w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoCracha")));

        const TRegistroAbate& r = w->road().RegistroAbate;
        QCOMPARE(r.idRegistroAbate, Nullable(100));
        QCOMPARE(r.idOrdemCompraGado, Nullable(1));
        QCOMPARE(r.idLoteAbate, Nullable(10));
        QCOMPARE(r.quantidadeCbLote, Nullable(20));
        QCOMPARE(r.quantidadeCbCrachaLote, Nullable(1));
        QCOMPARE(r.numeroCracha, Nullable(555));
        QCOMPARE(r.numeroBrinco, Nullable("BR1"));
        QCOMPARE(r.sexo.value, Nullable("M"));
        QVERIFY(r.sexo.existeAnomalia && r.idade.existeAnomalia && !r.raca.existeAnomalia);
        QCOMPARE(r.idade.idFaixa, Nullable(2));
        QCOMPARE(r.idade.codigoFaixa, Nullable(2));
        QCOMPARE(w->road().vIdIdadeOld, 2.0);
        QVERIFY(qAbs(r.idade.meses.toNumber() - 24) < 1); // from the birth date to the server's clock
        QCOMPARE(r.raca.idRaca, Nullable(5));
        QCOMPARE(r.destino.siglaDestinoAbate, Nullable("UE"));
        QCOMPARE(r.destino.idDestinoAbate, Nullable(1));
        QCOMPARE(r.destino.exigenciaCronologia, Nullable(1));
        QCOMPARE(r.destino.mesMinimoCronologia, Nullable(0));
        QCOMPARE(r.destino.mesMaximoCronologia, Nullable(30));
        QCOMPARE(r.destino.motivoDesclassCronologia, Nullable("CRO30"));
        // The DIA's own age, not the one computed from the birth date.
        QCOMPARE(r.DIA.idDIA, Nullable(50));
        QCOMPARE(r.DIA.idade.meses, Nullable(20));
        QCOMPARE(r.DIA.idade.idFaixa, Nullable(2));
        // The destination validates both motives.
        QVERIFY(r.anomalias.idade.validar && r.anomalias.cronologia.validar);
        QVERIFY(r.anomalias.preAbate.validar && r.anomalias.desclassificacaoCanaleta.validar);
        QVERIFY(!r.anomalias.DIA.validar && !r.anomalias.sexo.validar && !r.anomalias.raca.validar);
        QCOMPARE(r.anomalias.idade.siglaMotivo, QString("I#D.I.A."));

        // Class 2: genre 1 (linked) and genre 3 (linked to no class); male kinds only, active only.
        QCOMPARE(chave10(), QList<double>({1, 3}));
        QCOMPARE(generos(*w), QStringList({"BOI", "NOVILHO"}));
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->currentText(), QString("BOI"));
        QCOMPARE(w->road().store().Q_Genero()->asString("DESCRICAO"), QString("BOI"));
        QCOMPARE(r.especie.idEspecieGado, Nullable(10));
        QCOMPARE(r.especie.descricao, Nullable("BOI"));
        QVERIFY(w->road().store().Q_RegistroAbate().isOpen());
        QCOMPARE(w->road().store().Q_RegistroAbate()->asInteger("ID_DIA"), 50);
        QVERIFY(fx.dialogs.messages.isEmpty());

        const QString folder = qEnvironmentVariable("CRONOLOGIA_SCREENSHOTS");
        if (!folder.isEmpty()) { // the picture shows the record as a reading of its badge leaves it
            w->ComDataPacketPacket("555");
            QVERIFY(w->road().encontrado && fx.dialogs.messages.isEmpty());
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(w->grab().save(QDir(folder).filePath("station-lookup.png")));
        }
    }

    // A label is looked up by its sequence under the screen's date and the session's company.
    void foundByLabelOnTheScreenDate() {
        StationFixture fx;
        base(fx, {{"METODO_IDENTIFICA_ANIMAL_ABATE", "E"}});
        fx.lote(10, QVariant());
        fx.lote(20, QVariant(), 1, 100, 2);
        fx.db.exec("UPDATE ORDEM_COMPRA_GADO SET CODIGO_EMPRESA = 2 WHERE ID_ORDEM_COMPRA_GADO = 2");
        boi(fx, 100, 10, {{"DATA_ABATE", "2025-06-24"}});
        boi(fx, 101, 20); // another company's
        boi(fx, 102, 10, {{"CRACHA", 556}, {"SEQUENCIA_ABATE", 8}});
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);

        w->BuscaRegistroAbate(QString(), "E", 7);
        QVERIFY(!w->road().encontrado);
        QCOMPARE(w->mensagem(), QString("Etiqueta Não Encontrada!"));

        w->BuscaRegistroAbate(QString(), "E", 8);
        QVERIFY(w->road().encontrado);
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, Nullable(102));

        w->setDataAbate(QDate(2025, 6, 24));
        w->BuscaRegistroAbate(QString(), "E", 7);
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, Nullable(100));
        // A badge reading on a label station finds nothing: the kind picks the branch.
        w->BuscaRegistroAbate("555", "E", 0);
        QVERIFY(!w->road().encontrado);
    }

    // Nothing found: the record in memory stays, its labels are shown again, the identification waits. A
    // reading that is no number is no badge on file either (the badge column holds numbers).
    void notFoundAfterFound_data() {
        QTest::addColumn<QString>("cracha");
        QTest::newRow("badge not on file") << "999";
        QTest::newRow("not a number") << "55A";
        QTest::newRow("a label's code") << "XX0725062025";
    }
    void notFoundAfterFound() {
        QFETCH(QString, cracha);
        StationFixture fx;
        base(fx);
        destinoUE(fx);
        fx.lote(10, 1, 4, 321);
        cabecas(fx, 10);
        boi(fx, 100, 10);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->BuscaRegistroAbate("555", "C", 0);
        QVERIFY(w->road().encontrado);
        control<QLabel>(w, "lblDescricaoLote")
            ->setText("x"); // the not-found refresh writes every label again

        w->BuscaRegistroAbate(cracha, "C", 0);

        QVERIFY(!w->road().encontrado && !w->road().operacaoTela.achouProxSequencia &&
                !w->road().operacaoTela.leuCracha);
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QCOMPARE(w->mensagem(), QString("Crachá Não Encontrado!"));
        QCOMPARE(labels(*w), QStringList({"4", "321", "4 - 20", "UE", "7"}));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QString("?"));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->selectedText(), QString("?"));
        QCOMPARE(w->focusWidget(), control<QLineEdit>(w, "edtCracha"));
        QCOMPARE(control<QLineEdit>(w, "edtSexo")->text(), QString("M"));
        QCOMPARE(control<QLineEdit>(w, "edtIdade")->text(), QString("2"));
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, Nullable(100));
        QVERIFY(!w->road().store().Q_Genero().isOpen());
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->count(), 0);
        QCOMPARE(control<QComboBox>(w, "cbRaca")->count(), 0);
        QCOMPARE(station::tela::cor(control<QLabel>(w, "pnlAtalhoCracha")), highlight);
        QVERIFY(!w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoIdade")));
        QVERIFY(!w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoConfirma")));
    }

    void notFoundRightAfterStartUp() {
        StationFixture fx;
        base(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->BuscaRegistroAbate("1", "C", 0);
        QVERIFY(!w->road().encontrado);
        QCOMPARE(labels(*w), QStringList({"", "", " - ", "", ""}));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QString("?"));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // A destination assigned at the gutter overrides the lot's, column by column: what it leaves empty
    // comes from the lot's destination.
    void gutterDestinationOverrides() {
        StationFixture fx;
        base(fx);
        destinoUE(fx);
        fx.destino(3, "CALHA", 1, 6, QVariant());
        fx.lote(10, 1);
        boi(fx, 100, 10, {{"PROCEDENCIA_CALHA", 3}});
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->BuscaRegistroAbate("555", "C", 0);

        const TDestino& d = w->road().RegistroAbate.destino;
        QCOMPARE(d.siglaDestinoAbate, Nullable("CALHA"));
        QCOMPARE(d.idDestinoAbate, Nullable(3));
        QCOMPARE(d.mesMinimoCronologia, Nullable(6));
        QCOMPARE(d.mesMaximoCronologia, Nullable(30));
        QCOMPARE(d.motivoDesclassCronologia, Nullable("CRO30"));
        QCOMPARE(control<QLabel>(w, "lblDescricaoDestino")->text(), QString("CALHA"));
    }

    // A lot without a destination: an empty code (not null), key 0, and nothing asked of the destination.
    void emptyDestination() {
        StationFixture fx;
        base(fx);
        fx.lote(10, QVariant());
        boi(fx, 100, 10);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->BuscaRegistroAbate("555", "C", 0);

        const TRegistroAbate& r = w->road().RegistroAbate;
        QVERIFY(!r.destino.siglaDestinoAbate.isNull());
        QCOMPARE(r.destino.siglaDestinoAbate.text(), QString());
        QCOMPARE(r.destino.idDestinoAbate, Nullable(0));
        QCOMPARE(control<QLabel>(w, "lblDescricaoDestino")->text(), QString());
        QVERIFY(!r.anomalias.idade.validar && !r.anomalias.cronologia.validar);
        QVERIFY(r.anomalias.preAbate.validar);
        QCOMPARE(control<QLabel>(w, "lblDescricaoQtd")->text(), QString("1 - ")); // no pens: no head count
    }

    // The order of the animal in its lot is its place among the lot's records by key.
    void orderInTheLot() {
        StationFixture fx;
        base(fx);
        fx.lote(10, QVariant());
        cabecas(fx, 10);
        for (int id : {305, 301, 303})
            boi(fx, id, 10, {{"CRACHA", id}, {"SEQUENCIA_ABATE", id}});
        fx.registro(302, 10, {{"CRACHA", 302}, {"DATA_ABATE", "2025-06-20"}}); // the lot's, another day
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);

        w->BuscaRegistroAbate("305", "C", 0);
        QCOMPARE(control<QLabel>(w, "lblDescricaoQtd")->text(), QString("4 - 20"));
        QCOMPARE(w->road().RegistroAbate.quantidadeCbCrachaLote,
                 Nullable(3)); // records of the lot on the date
        w->BuscaRegistroAbate("301", "C", 0);
        QCOMPARE(control<QLabel>(w, "lblDescricaoQtd")->text(), QString("1 - 20"));
        // A record that is not (or no longer) among the lot's comes after them; an empty lot's only is 1.
        QCOMPARE(w->road().BuscaOrdemLote(10, 999), 5);
        QCOMPARE(w->road().BuscaOrdemLote(77, 999), 1);
    }

    // Traceability codes of the lot's destination: defaults when it has none; a code no row carries keeps
    // what it had.
    void traceabilityCodes() {
        StationFixture fx;
        base(fx);
        destinoUE(fx);
        fx.destino(2, "SO");
        fx.lote(10, 1);
        fx.lote(20, 2);
        fx.lote(30, QVariant());
        boi(fx, 100, 10);
        boi(fx, 200, 20, {{"CRACHA", 600}});
        boi(fx, 300, 30, {{"CRACHA", 700}});
        int chaveSigla = 0;
        const auto sigla = [&](int destino, const char* codigo, const char* texto) {
            fx.insert("SIGLA_IDENT_RASTREABILIDADE", {{"ID_SIGLA_IDENT_RASTREABILIDADE", ++chaveSigla},
                                                      {"ID_DESTINO_PROCEDENCIA", destino},
                                                      {"SIGLA", codigo},
                                                      {"IDENTIFICACAO_SIGLA", texto}});
        };
        sigla(1, "NR", "nr-1");
        sigla(1, "SB", "sb-1");
        sigla(1, "SB-EX", "sbex-1");
        sigla(1, "OUTRA", "x");
        sigla(2, "SB", "sb-2");
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        const auto codes = [&] {
            return QStringList{w->road().SiglaRastreabilidade.NR, w->road().SiglaRastreabilidade.SB,
                               w->road().SiglaRastreabilidade.SB_EX};
        };

        w->BuscaRegistroAbate("700", "C", 0);
        QCOMPARE(codes(), QStringList({"NR", "SB", "SB-EX"}));
        w->BuscaRegistroAbate("555", "C", 0);
        QCOMPARE(codes(), QStringList({"nr-1", "sb-1", "sbex-1"}));
        w->BuscaRegistroAbate("600", "C", 0);
        QCOMPARE(codes(), QStringList({"nr-1", "sb-2", "sbex-1"}));
    }

    // The genre list follows the lot and the sex; the record's kind is chosen in it when it is there.
    void genreOfTheRecord() {
        StationFixture fx;
        base(fx);
        fx.lote(10, QVariant());
        boi(fx, 100, 10, {{"SEXO", "F"}, {"ID_IDADE", 3}}); // a female whose kind is BOI
        boi(fx, 101, 10, {{"CRACHA", 556}, {"SEXO", "I"}}); // no kind of that sex
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);

        w->BuscaRegistroAbate("555", "C", 0);
        QCOMPARE(generos(*w), QStringList({"NOVILHA", "VACA"}));
        QCOMPARE(w->road().RegistroAbate.especie.idEspecieGado, Nullable(13)); // the first of the list
        QCOMPARE(w->road().RegistroAbate.especie.descricao, Nullable("NOVILHA"));
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->currentText(), QString("NOVILHA"));

        w->BuscaRegistroAbate("556", "C", 0);
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->count(), 0);
        QCOMPARE(w->road().RegistroAbate.especie.idEspecieGado, Nullable(0));
        QCOMPARE(w->road().RegistroAbate.especie.descricao, Nullable(""));
        QVERIFY(w->chaveGenero().isNull());
        QVERIFY(w->road().encontrado);
    }

    // A record without age class or sex still loads: no class is any class, no sex is both sexes.
    void recordWithoutClassOrSex() {
        StationFixture fx;
        base(fx);
        fx.lote(10, QVariant());
        boi(fx, 100, 10,
            {{"SEXO", QVariant()},
             {"ID_IDADE", QVariant()},
             {"ID_ESPECIE", QVariant()},
             {"ID_DIA", QVariant()},
             {"ID_RACA", QVariant()}});
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->BuscaRegistroAbate("555", "C", 0);

        QVERIFY(fx.dialogs.messages.isEmpty());
        QVERIFY(w->road().encontrado);
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::idade);
        QCOMPARE(w->mensagem(), QString("Por Favor informe a Idade!"));
        QCOMPARE(w->road().vIdIdadeOld, 0.0);
        QVERIFY(w->road().RegistroAbate.idade.idFaixa.isNull());
        QVERIFY(w->road().RegistroAbate.sexo.value.isNull());
        QVERIFY(w->road().RegistroAbate.DIA.idDIA.isNull());
        QCOMPARE(control<QLineEdit>(w, "edtIdade")->text(), QString());
        QCOMPARE(control<QLineEdit>(w, "edtSexo")->text(), QString());
        QCOMPARE(control<QComboBox>(w, "cbRaca")->currentText(), QString());
        QCOMPARE(chave10(), QList<double>({1, 2, 3}));
        QCOMPARE(generos(*w), QStringList({"BOI", "NOVILHA", "NOVILHO", "VACA"}));
        QCOMPARE(w->road().RegistroAbate.especie.idEspecieGado, Nullable(10));
        // No age shown: only the age marker is lit.
        QVERIFY(w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoIdade")));
        QVERIFY(!w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoConfirma")));
    }

    // The lookup adds the valid genres of each record's class to key 10 without clearing it first.
    void validGenresAccumulate() {
        StationFixture fx;
        base(fx);
        fx.lote(10, QVariant());
        boi(fx, 100, 10);
        boi(fx, 101, 10, {{"CRACHA", 556}, {"ID_IDADE", 3}});
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->BuscaRegistroAbate("555", "C", 0);
        QCOMPARE(chave10(), QList<double>({1, 3}));
        w->BuscaRegistroAbate("556", "C", 0);
        QCOMPARE(chave10(), QList<double>({1, 1, 2, 3, 3}));
    }

    // A database error during the lookup reaches the default error display; the screen is left in the
    // identification step with no record that could be confirmed (neither the one before nor a half-loaded
    // one), and the next reading works. The record query itself fails, or a query after the record was
    // copied.
    void databaseErrorLeavesTheScreenUsable_data() {
        QTest::addColumn<QString>("objeto");
        QTest::newRow("record query") << "LOTE_ABATE_CURRAL";
        QTest::newRow("traceability codes") << "V_SIGLA_IDENT_RASTREABILIDADE";
    }

    void databaseErrorLeavesTheScreenUsable() {
        QFETCH(QString, objeto);
        StationFixture fx;
        base(fx, {{"METODO_IDENTIFICA_ANIMAL_ABATE", "E"}});
        destinoUE(fx);
        fx.lote(10, 1);
        boi(fx, 100, 10);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        platform::guarded(w, [&] { w->BuscaRegistroAbate(QString(), "E", 7); });
        QVERIFY(w->road().encontrado && w->road().operacaoTela.achouProxSequencia);

        const std::function<void()> devolve = tiraDoAlcance(fx.db, objeto);
        platform::guarded(w, [&] { w->BuscaRegistroAbate(QString(), "E", 7); });

        QCOMPARE(fx.dialogs.messages.size(), 1);
        QVERIFY(fx.dialogs.messages[0].text.contains(objeto, Qt::CaseInsensitive));
        QVERIFY(!w->road().encontrado && !w->road().operacaoTela.achouProxSequencia &&
                !w->road().operacaoTela.leuCracha);
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(control<QFrame>(w, "pnlEdtCracha")->isEnabled() &&
                control<QLineEdit>(w, "edtCracha")->isEnabled());
        QCOMPARE(w->focusWidget(), control<QLineEdit>(w, "edtCracha"));
        QVERIFY(w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoCracha")));
        w->HabilitaConfirma();
        QVERIFY(!control<QPushButton>(w, "btnConfirma")->isEnabled());

        devolve();
        platform::guarded(w, [&] { w->BuscaRegistroAbate(QString(), "E", 7); });
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QVERIFY(w->road().encontrado);
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::idade);
    }

    // The reset empties the identity of the record and keeps what the next lookup or age validation
    // overwrites.
    void resetKeepsWhatItMust() {
        StationFixture fx;
        base(fx);
        destinoUE(fx);
        fx.lote(10, 1);
        boi(fx, 100, 10);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->BuscaRegistroAbate("555", "C", 0);
        // The dispatch leaves the age field before the reset; leaving it validates the age.
        control<QLineEdit>(w, "edtCracha")->setFocus();
        w->road().RegistroAbate.idade.faixaInicial = 13;
        w->road().RegistroAbate.idade.faixaFinal = 24;
        const QStringList before = labels(*w);

        w->LimpaRegistro();

        const TRegistroAbate& r = w->road().RegistroAbate;
        for (const Nullable* emptied :
             {&r.idRegistroAbate, &r.idOrdemCompraGado, &r.idLoteAbate, &r.numeroLoteAbate, &r.sequenciaLote,
              &r.quantidadeCbLote, &r.quantidadeCbCrachaLote, &r.sequenciaAbate, &r.numeroCracha,
              &r.destino.siglaDestinoAbate, &r.destino.idDestinoAbate, &r.DIA.idDIA, &r.sexo.value,
              &r.idade.idFaixa, &r.idade.codigoFaixa, &r.idade.meses, &r.raca.idRaca, &r.raca.descricao,
              &r.especie.idEspecieGado})
            QVERIFY(emptied->isNull());
        QVERIFY(!r.sexo.existeAnomalia && !r.idade.existeAnomalia && !r.raca.existeAnomalia);
        QCOMPARE(r.numeroBrinco, Nullable("BR1"));
        QCOMPARE(r.destino.mesMaximoCronologia, Nullable(30));
        QCOMPARE(r.destino.motivoDesclassCronologia, Nullable("CRO30"));
        QCOMPARE(r.idade.faixaFinal, Nullable(24));
        QCOMPARE(r.DIA.idade.meses, Nullable(20));
        QVERIFY(r.anomalias.idade.validar);
        QCOMPARE(r.especie.descricao, Nullable("BOI"));
        QCOMPARE(w->road().vIdIdadeOld, 0.0);
        QVERIFY(!w->road().operacaoTela.achouProxSequencia && !w->road().operacaoTela.leuCracha);
        QVERIFY(w->road().encontrado); // only lookups change it
        QVERIFY(w->chaveGenero().isNull());
        QCOMPARE(labels(*w), before);
        QCOMPARE(w->focusWidget(), control<QLineEdit>(w, "edtCracha"));
    }

    // The longest value each column allows is shown whole in its field, in a smaller type down to the
    // floor; a value one character longer is refused by the database. The next record's short values take
    // the fields' own sizes again.
    void longestValuesAreShownWhole() {
        StationFixture fx;
        base(fx);
        destinoUE(fx);
        fx.lote(10, 1, 4, 321);
        cabecas(fx, 10);
        boi(fx, 100, 10);
        fx.destino(2, "D2");
        fx.lote(2, 2);
        fx.insert("RECEBIMENTO_GADO", {{"ID_RECEBIMENTO_GADO", 2}, {"ID_ORDEM_COMPRA_GADO", 1}});
        fx.insert("ITEM_RECEBIMENTO_GADO", {{"ID_ITEM_RECEBIMENTO_GADO", 2}, {"ID_RECEBIMENTO_GADO", 2}});
        fx.insert("LOTE_ABATE_CURRAL", {{"ID_LOTE_ABATE_CURRAL", 2},
                                        {"ID_ITEM_RECEBIMENTO_GADO", 2},
                                        {"ID_LOTE_ABATE", 2},
                                        {"QUANTIDADE", 1}});
        fx.insert("IDADE", {{"ID_IDADE", 9}, {"CODIGO_IDADE", 9}, {"MESES_INICIO", 37}, {"MESES_FIM", 48}});
        fx.insert(
            "ESPECIE_GADO",
            {{"ID_ESPECIE_GADO", 90}, {"DESCRICAO", "X"}, {"ID_GENERO", 3}, {"SEXO", "M"}, {"ATIVO", 1}});
        fx.insert("RACA", {{"ID_RACA", 9}, {"DESCRICAO", "X"}});
        // 9,998 carcasses of lot 2 on the day before, so that the record is the lot's 9,999th.
        fx.db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9998) "
                   "INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, DATA_ABATE) "
                   "SELECT 10000 + i, 2, '2025-06-24' FROM n");
        fx.registro(20000, 2, {{"CRACHA", 1}, {"ID_IDADE", 9}, {"ID_RACA", 9}, {"ID_ESPECIE", 90}});

        const QString w22(22, u'W'), w18(18, u'W'); // the widest capital
        const struct {
            const char* tabela;
            const char* coluna;
            const char* linha;
            QString maisLongo;   // as an SQL literal
            QString longoDemais; // one character more
        } colunas[] = {
            {"LOTE_ABATE", "SEQUENCIA", "ID_LOTE_ABATE = 2", "9999", "10000"},
            {"LOTE_ABATE", "NUMERO_LOTE", "ID_LOTE_ABATE = 2", "999999", "9999999"},
            {"LOTE_ABATE_CURRAL", "QUANTIDADE", "ID_LOTE_ABATE = 2", "9999", "10000"},
            {"DESTINO_ABATE", "SIGLA", "ID_DESTINO_ABATE = 2", "'WWWWWW'", "'WWWWWWW'"},
            {"REGISTRO_ABATE", "CRACHA", "ID_REGISTRO_ABATE = 20000", "999999999999", "9999999999999"},
            {"REGISTRO_ABATE", "SEQUENCIA_ABATE", "ID_REGISTRO_ABATE = 20000", "9999", "10000"},
            {"REGISTRO_ABATE", "SEXO", "ID_REGISTRO_ABATE = 20000", "'M'", "'MM'"}, // the field takes F or M
            {"IDADE", "CODIGO_IDADE", "ID_IDADE = 9", "9999", "10000"},
            {"RACA", "DESCRICAO", "ID_RACA = 9", "'" + w22 + "'", "'W" + w22 + "'"},
            {"ESPECIE_GADO", "DESCRICAO", "ID_ESPECIE_GADO = 90", "'" + w18 + "'", "'W" + w18 + "'"},
        };
        for (const auto& c : colunas) {
            const QString update = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(c.tabela, c.coluna);
            QVERIFY_THROWS_EXCEPTION(platform::DatabaseError, fx.db.exec(update.arg(c.longoDemais, c.linha)));
            fx.db.exec(update.arg(c.maisLongo, c.linha));
        }

        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        QMap<QWidget*, int> proprio;
        for (QWidget* campo : camposDeValor(*w))
            proprio[campo] = campo->font().pixelSize();

        w->ComDataPacketPacket("999999999999");
        QCOMPARE(labels(*w), QStringList({"9999", "999999", "9999 - 9999", "WWWWWW", "9999"}));
        QCOMPARE(control<QLineEdit>(w, "edtIdade")->text(), QString("9999"));
        QCOMPARE(control<QComboBox>(w, "cbRaca")->currentText(), w22);
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->currentText(), w18);
        w->grab(); // what the operator sees
        for (QWidget* campo : camposDeValor(*w)) {
            const auto [texto, espaco] = textoEEspaco(campo);
            const int pixels = campo->font().pixelSize();
            QVERIFY2(QFontMetrics(campo->font()).horizontalAdvance(texto) <= espaco,
                     qPrintable(campo->objectName()));
            QVERIFY2(pixels >= station::tela::fonteMinimaValor && pixels <= proprio[campo],
                     qPrintable(campo->objectName()));
        }
        QVERIFY(control<QLabel>(w, "lblDescricaoLote")->font().pixelSize() <
                proprio[control<QLabel>(w, "lblDescricaoLote")]);

        w->ComDataPacketPacket("555");
        QCOMPARE(labels(*w), QStringList({"4", "321", "1 - 20", "UE", "7"}));
        w->grab();
        for (QWidget* campo : camposDeValor(*w))
            QVERIFY2(campo->font().pixelSize() == proprio[campo], qPrintable(campo->objectName()));
    }
};

QTEST_MAIN(TestLookup)
#include "test_lookup.moc"
