/*
 * Runs the age and chronology rules of station::Road against rows in a test database. Each test
 * fills a StationFixture with parameters, a lot and record 100, plus the age classes, DIA or
 * destinations its rule needs, and only then lets lido build the road, because the road reads
 * those rows while it loads. The test then sets the age on the road by hand, calls one rule and
 * compares the flags or motive it leaves; motivosDoDestino calls no rule, since the lookup itself
 * sets what it checks. The road is declared after the fixture, so it is destroyed first.
 */
#include "station/road.h"
#include "support/engine.h"
#include "support/stationfixture.h"

#include <QTest>

#include <memory>

using station::Nullable;

namespace {

// Age classes 1 (0..12), 2 (13..24), 3 (25..36), 4 (37..48) and 5 (no last month).
void idades(StationFixture& fx) {
    fx.db.exec("INSERT INTO IDADE (ID_IDADE, CODIGO_IDADE, MESES_INICIO, MESES_FIM) VALUES"
               " (1, 1, 0, 12), (2, 2, 13, 24), (3, 3, 25, 36), (4, 4, 37, 48), (5, 5, 49, NULL)");
}

// Gives the record the class as the age validation does: key, first and last month.
void classe(station::Road& road, int id, const QVariant& inicio, const QVariant& fim) {
    road.RegistroAbate.idade.idFaixa = id;
    road.RegistroAbate.idade.faixaInicial = Nullable::fromVariant(inicio);
    road.RegistroAbate.idade.faixaFinal = Nullable::fromVariant(fim);
}

// The road of a station with no window on the fixture's session: its parameters loaded, and record 100
// looked up by its badge 555 and loaded when found.
std::unique_ptr<station::Road> lido(const StationFixture&) {
    // The fixture is not read here; asking for it makes the caller have one alive, since the road
    // finds its session by itself. The record may not be found, so each caller checks encontrado
    // before it goes on.
    auto road = std::make_unique<station::Road>();
    road->CarregaParametros();
    road->setSlaughterDate(StationFixture::dataAbate);
    road->BuscaRegistroAbate(QStringLiteral("555"), QStringLiteral("C"), 0);
    return road;
}

} // namespace

// The disqualification rules on a station's road, with no window, whose parameters, record, DIA and
// destinations come from the database.
class TestRules : public QObject {
    Q_OBJECT

private slots:
    // Rows added here are global data: Qt runs every test below once per global row and, within
    // that, once per row of its own _data function.
    void initTestCase_data() { addEngineRows(); }

    // The DIA age rule against the DIA's stored age, with the parameters of the company's row.
    void idadeDIA_data() {
        QTest::addColumn<QVariantMap>("parametros");
        QTest::addColumn<QVariant>("diaMeses");
        QTest::addColumn<int>("diaClasse");
        QTest::addColumn<bool>("comDia");
        QTest::addColumn<bool>("desclassificado");

        // With the tolerance on, the DIA's age is held against the months of the animal's class
        // widened at both ends. Class 2 runs from 13 to 24, so a tolerance of 2 accepts 13 - 2 =
        // 11 up to 24 + 2 = 26, both ends included.
        const QVariantMap tolerancia{{"MODO_DESCLASSIFICACAO_RASTREAB", 2},
                                     {"UTILIZA_TOLERANCIA_DESCL_IDADE", 1},
                                     {"TOLERANCIA_MES", 2}};
        // clang-format off
        QTest::newRow("11 months passes") << tolerancia << QVariant(11) << 2 << true << false;
        QTest::newRow("26 months passes") << tolerancia << QVariant(26) << 2 << true << false;
        // Ages keep their fraction: rounded to whole months, 10.9 and 26.1 would become 11 and 26
        // and pass.
        QTest::newRow("10.9 months out") << tolerancia << QVariant(10.9) << 2 << true << true;
        QTest::newRow("26.1 months out") << tolerancia << QVariant(26.1) << 2 << true << true;
        QTest::newRow("no DIA age") << tolerancia << QVariant() << 2 << true << true;
        // The DIA row still exists with 40 months, above the limit of 26, but the record does not
        // point to it. A missing DIA passes, while a linked DIA with a null age fails.
        QTest::newRow("no DIA") << tolerancia << QVariant(40) << 2 << false << false;
        // Without the tolerance the class keys alone decide: 40 months lies outside 13 to 24 yet
        // passes because both sides are class 2, and 20 months lies inside yet fails because the
        // DIA says class 3.
        const QVariantMap classes{{"MODO_DESCLASSIFICACAO_RASTREAB", 2},
                                  {"UTILIZA_TOLERANCIA_DESCL_IDADE", 0}};
        QTest::newRow("same class") << classes << QVariant(40) << 2 << true << false;
        QTest::newRow("other class") << classes << QVariant(20) << 3 << true << true;
        QTest::newRow("rule off")
            << QVariantMap{{"MODO_DESCLASSIFICACAO_RASTREAB", 1}} << QVariant(40) << 3 << true << false;
        // clang-format on
    }

    void idadeDIA() {
        QFETCH(QVariantMap, parametros);
        QFETCH(QVariant, diaMeses);
        QFETCH(int, diaClasse);
        QFETCH(bool, comDia);
        QFETCH(bool, desclassificado);

        StationFixture fx;
        fx.parametros(parametros);
        idades(fx);
        fx.insert("DIA", {{"ID_DIA", 50}, {"IDADE_MESES", diaMeses}, {"ID_IDADE", diaClasse}});
        fx.lote(10, QVariant());
        fx.registro(100, 10, {{"CRACHA", 555}, {"ID_DIA", comDia ? QVariant(50) : QVariant()}});
        const std::unique_ptr<station::Road> road = lido(fx);
        QVERIFY(road->encontrado);

        classe(*road, 2, 13, 24);
        road->VerificaIdadeDIA();
        QCOMPARE(road->RegistroAbate.anomalias.idade.desclassificado, desclassificado);
    }

    // The chronology window of the record's destination, tested with the class's last month.
    void janela_data() {
        QTest::addColumn<QVariant>("ponto");
        QTest::addColumn<QVariant>("maximo");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<int>("classeId");
        QTest::addColumn<bool>("desclassificado");

        QTest::newRow("ends at 24: inside") << QVariant("CRO") << QVariant(24) << "JAN" << 2 << false;
        // Class 3 covers 25 to 36 and its last month is what counts, so it is 36 that exceeds the
        // maximum of 24.
        QTest::newRow("ends at 25: outside") << QVariant("CRO") << QVariant(24) << "JAN" << 3 << true;
        QTest::newRow("another station") << QVariant("ABT") << QVariant(24) << "JAN" << 3 << false;
        QTest::newRow("no station parameter") << QVariant() << QVariant(24) << "JAN" << 3 << false;
        // A null maximum does not mean no limit: even class 1, which ends at 12, is disqualified.
        QTest::newRow("empty maximum") << QVariant("CRO") << QVariant() << "JAN" << 1 << true;
        QTest::newRow("no motive") << QVariant("CRO") << QVariant(24) << "" << 3 << false;
        QTest::newRow("class without last month") << QVariant("CRO") << QVariant(24) << "JAN" << 5 << true;
    }

    void janela() {
        QFETCH(QVariant, ponto);
        QFETCH(QVariant, maximo);
        QFETCH(QString, motivo);
        QFETCH(int, classeId);
        QFETCH(bool, desclassificado);

        StationFixture fx;
        fx.parametros({{"PONTO_DESCLASS_CRONOLOGIA", ponto}});
        idades(fx);
        fx.destino(1, "UE", 1, 0, maximo, motivo);
        fx.lote(10, 1);
        fx.registro(100, 10, {{"CRACHA", 555}});
        const std::unique_ptr<station::Road> road = lido(fx);
        QVERIFY(road->encontrado);
        road->RegistroAbate.anomalias.cronologia.siglaMotivo = "antes";

        // Both tables are indexed by class key and repeat the months of idades, so they must
        // change together. fins stops at key 4; the check for class 5 below keeps index 5 from
        // being read.
        const int fins[] = {0, 12, 24, 36, 48};
        const int inicios[] = {0, 0, 13, 25, 37, 49};
        classe(*road, classeId, inicios[classeId], classeId == 5 ? QVariant() : QVariant(fins[classeId]));
        // Set beforehand so that an expected false proves the rule clears an old disqualification,
        // even where it does not apply.
        road->RegistroAbate.anomalias.cronologia.desclassificado = true;
        road->VerificaJanelaCronologia();

        const TAnomaliaItem& cronologia = road->RegistroAbate.anomalias.cronologia;
        QCOMPARE(cronologia.desclassificado, desclassificado);
        const bool aplica = ponto == QVariant("CRO") && !motivo.isEmpty();
        QCOMPARE(cronologia.siglaMotivo, aplica ? motivo : QString("antes")); // set only where it applies
    }

    // What the destination asks to validate, as the lookup sets it.
    void motivosDoDestino_data() {
        QTest::addColumn<QString>("motivoCronologia");
        QTest::addColumn<QString>("linhas"); // motive=desclassifica pairs of the destination
        QTest::addColumn<bool>("idade");
        QTest::addColumn<bool>("cronologia");

        // clang-format off
        QTest::newRow("both motives") << "JAN" << "I#D.I.A.=1 JAN=1" << true << true;
        // The destination does have a JAN row here, but with DESCLASSIFICA 0, which counts the
        // same as no row.
        QTest::newRow("age only") << "JAN" << "I#D.I.A.=1 JAN=0" << true << false;
        QTest::newRow("no rows") << "JAN" << "" << false << false;
        // Without a chronology motive the second question is about the age motive.
        QTest::newRow("no chronology motive") << "" << "I#D.I.A.=1" << true << true;
        QTest::newRow("inactive motive") << "JAN" << "I#D.I.A.=1 JAN=1 -JAN" << true << false;
        // clang-format on
    }

    void motivosDoDestino() {
        QFETCH(QString, motivoCronologia);
        QFETCH(QString, linhas);
        QFETCH(bool, idade);
        QFETCH(bool, cronologia);

        StationFixture fx;
        fx.parametros();
        fx.destino(1, "UE", 1, 0, 24, motivoCronologia);
        for (const QString& linha : linhas.split(u' ', Qt::SkipEmptyParts)) {
            // A part that starts with a minus switches a motive off. It has to follow the pair
            // that adds the motive, or the update would find no row to change.
            if (linha.startsWith(u'-')) {
                fx.db.exec(QString("UPDATE MOTIVO_DESCLASSIFICACAO SET ATIVO = 0 WHERE SIGLA = '%1'")
                               .arg(linha.mid(1)));
                continue;
            }
            const QStringList par = linha.split(u'=');
            fx.motivo(par[0]);
            fx.insert("DESTINO_ABATE_MOTIVO", {{"ID_DESTINO_ABATE", 1},
                                               {"MOTIVO_DESCLASSIFICACAO", par[0]},
                                               {"DESCLASSIFICA", par[1].toInt()}});
        }
        fx.lote(10, 1);
        fx.registro(100, 10, {{"CRACHA", 555}});
        const std::unique_ptr<station::Road> road = lido(fx);
        QVERIFY(road->encontrado);

        const TAnomalia& a = road->RegistroAbate.anomalias;
        QCOMPARE(a.idade.validar, idade);
        QCOMPARE(a.cronologia.validar, cronologia);
        // From here on the expectations are the same for every data row: the age motive is named
        // even when the destination has no motive rows and asks for no age validation.
        QCOMPARE(a.idade.siglaMotivo, QString("I#D.I.A."));
        QVERIFY(a.preAbate.validar && a.desclassificacaoCanaleta.validar);
        QVERIFY(!a.DIA.validar && !a.sexo.validar && !a.raca.validar);
    }

    // The motive chain over the destinations the animal would move to. Destination 1 refuses under A;
    // where the animal goes next is the table of next destinations.
    void cadeia_data() {
        QTest::addColumn<QString>("destinos"); // id:motive:maximum of each further destination
        QTest::addColumn<QString>("proximos"); // from:motive:to
        QTest::addColumn<QVariant>("faixaFinal");
        QTest::addColumn<QString>("resultado");

        // clang-format off
        QTest::newRow("next destination accepts") << "2:B:36" << "1:A:2" << QVariant(30) << "A";
        QTest::newRow("no next destination") << "" << "" << QVariant(30) << "A";
        // Traced with last month 30: destination 1 refuses above 24 under A and leads to 2, which
        // refuses above 24 under B and leads to 3, which accepts up to 36. The result is the
        // motive of the last refusal, B.
        QTest::newRow("B refuses, then accepted") << "2:B:24 3:C:36" << "1:A:2 2:B:3" << QVariant(30) << "B";
        QTest::newRow("next answers A again") << "2:A:24" << "1:A:2" << QVariant(30) << "A";
        // The next destinations form a ring, 1 to 2 to 3 and back to 1, which would refuse 30
        // under A again. The walk must stop at a motive it has already met, or it would never end;
        // C, the last new one, remains.
        QTest::newRow("A B C back to A") << "2:B:24 3:C:24" << "1:A:2 2:B:3 3:C:1" << QVariant(30) << "C";
        // Unlike the window rule, which disqualifies a class without a last month, the chain does
        // not take the null month as a refusal by destination 2, so B is not reached.
        QTest::newRow("class without last month") << "2:B:24" << "1:A:2" << QVariant() << "A";
        // clang-format on
    }

    void cadeia() {
        QFETCH(QString, destinos);
        QFETCH(QString, proximos);
        QFETCH(QVariant, faixaFinal);
        QFETCH(QString, resultado);

        StationFixture fx;
        fx.parametros();
        fx.destino(1, "D1", 1, 0, 24, "A");
        // Each entry reads id:motive:maximum, but the fixture takes the maximum before the motive,
        // hence p[2] ahead of p[1].
        for (const QString& d : destinos.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList p = d.split(u':');
            fx.destino(p[0].toInt(), "D" + p[0], 1, 0, p[2].toInt(), p[1]);
        }
        for (const QString& n : proximos.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList p = n.split(u':');
            fx.insert("PROXIMA_PROCEDENCIA", {{"ID_DESTINO_ABATE", p[0].toInt()},
                                              {"MOTIVO_DESCLASSIFICACAO", p[1]},
                                              {"ID_DESTINO_PROXIMO", p[2].toInt()}});
        }
        fx.lote(10, 1);
        fx.registro(100, 10, {{"CRACHA", 555}});
        const std::unique_ptr<station::Road> road = lido(fx);
        QVERIFY(road->encontrado);
        // Replaces what the lookup left in the record, so the month compared with the maximums is
        // the data row's own.
        road->RegistroAbate.idade.faixaFinal = Nullable::fromVariant(faixaFinal);

        road->ValidaMotivoCronologia("A", 100, 1);
        QCOMPARE(road->vMotivoRecurssivo, resultado);
    }
};

QTEST_MAIN(TestRules)
#include "test_rules.moc"
