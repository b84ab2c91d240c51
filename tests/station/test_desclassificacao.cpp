/*
 * Runs the rules of station::desclassificacao on plain records and a callback, so no window or
 * database takes part. Each data function fills named rows, and Qt Test runs the function of the
 * same name without the _data suffix once per row. The first two tests copy a row into parameter,
 * record or destination structures and leave the remaining fields at their defaults. The chain
 * tests pass in a lookup that counts its calls, which pins where the walk stops as well as the
 * motive it returns.
 */
#include "station/desclassificacao.h"

#include <QMap>
#include <QTest>

using station::Nullable;
namespace regras = station::desclassificacao;

// Lets Qt Test carry the type through QVariant in addColumn, the row stream and QFETCH. The macro
// has to stand outside any namespace or class and before the first use.
Q_DECLARE_METATYPE(station::Nullable)

// The DIA age rule, the chronology window and the motive chain, on records built by hand.
class TestDesclassificacao : public QObject {
    Q_OBJECT

private slots:
    // Streamed values must follow the column order and match each column's type exactly, so
    // numbers are wrapped in Nullable; a bare int would fail Qt Test's type check at run time.
    void idadeDIA_data() {
        QTest::addColumn<Nullable>("idDIA");
        QTest::addColumn<Nullable>("modo");
        QTest::addColumn<Nullable>("utilizaTolerancia");
        QTest::addColumn<Nullable>("tolerancia");
        QTest::addColumn<Nullable>("idFaixa");
        QTest::addColumn<Nullable>("diaIdFaixa");
        QTest::addColumn<Nullable>("diaMeses");
        QTest::addColumn<Nullable>("inicio");
        QTest::addColumn<Nullable>("fim");
        QTest::addColumn<bool>("desclassificado");

        const Nullable null;
        // Class comparison.
        QTest::newRow("class equal") << Nullable(7) << Nullable(2) << Nullable(0) << Nullable(0)
                                     << Nullable(3) << Nullable(3) << null << null << null << false;
        QTest::newRow("class differs") << Nullable(7) << Nullable(2) << Nullable(0) << Nullable(0)
                                       << Nullable(3) << Nullable(4) << null << null << null << true;
        // Two null classes do not count as equal, so an unregistered class disqualifies.
        QTest::newRow("class unregistered") << Nullable(7) << Nullable(2) << Nullable(0) << Nullable(0)
                                            << null << null << null << null << null << true;
        // Months with tolerance 2 around the class 13..24: the widened bounds are inside.
        const auto tol = [&](const char* name, Nullable meses, bool out) {
            // Both class ids are 3, so comparing classes would pass all these rows; the months
            // alone decide them.
            QTest::newRow(name) << Nullable(7) << Nullable(2) << Nullable(1) << Nullable(2) << Nullable(3)
                                << Nullable(3) << meses << Nullable(13) << Nullable(24) << out;
        };
        // The bounds become 13 - 2 = 11 and 24 + 2 = 26, both inclusive. The rows 10.9 and 26.1
        // fall just beyond, and rounding the months to whole numbers would wrongly let them pass.
        tol("11 passes", Nullable(11), false);
        tol("26 passes", Nullable(26), false);
        tol("10.9 out", Nullable(10.9), true);
        tol("26.1 out", Nullable(26.1), true);
        tol("null DIA age out", null, true);
        // Classes 3 and 9 differ, so the pass shows that 20 months was held against 13..24
        // instead.
        QTest::newRow("null switch means months")
            << Nullable(7) << Nullable(2) << null << Nullable(0) << Nullable(3) << Nullable(9) << Nullable(20)
            << Nullable(13) << Nullable(24) << false;
        QTest::newRow("months, class unregistered")
            << Nullable(7) << Nullable(2) << Nullable(1) << Nullable(0) << null << null << Nullable(20)
            << null << null << true;
        // The lower bound 13 is met by 20, but a missing upper bound still disqualifies.
        QTest::newRow("months, class without last month")
            << Nullable(7) << Nullable(2) << Nullable(1) << Nullable(0) << Nullable(3) << null << Nullable(20)
            << Nullable(13) << null << true;
        // The rule is off.
        QTest::newRow("no DIA") << null << Nullable(2) << Nullable(0) << Nullable(0) << Nullable(3)
                                << Nullable(4) << null << null << null << false;
        QTest::newRow("other mode") << Nullable(7) << Nullable(1) << Nullable(0) << Nullable(0) << Nullable(3)
                                    << Nullable(4) << null << null << null << false;
        // With a null mode the rule stays off: the classes differ and 99 lies beyond 24, so either
        // comparison would have disqualified.
        QTest::newRow("no parameter row") << Nullable(7) << null << null << null << Nullable(3) << Nullable(4)
                                          << Nullable(99) << Nullable(13) << Nullable(24) << false;
    }

    void idadeDIA() {
        QFETCH(Nullable, idDIA);
        QFETCH(Nullable, modo);
        QFETCH(Nullable, utilizaTolerancia);
        QFETCH(Nullable, tolerancia);
        QFETCH(Nullable, idFaixa);
        QFETCH(Nullable, diaIdFaixa);
        QFETCH(Nullable, diaMeses);
        QFETCH(Nullable, inicio);
        QFETCH(Nullable, fim);
        QFETCH(bool, desclassificado);

        TParametros p;
        p.modoDesclassificacaoRastreab = modo;
        p.utiliza_tolerancia_descl_idade = utilizaTolerancia;
        p.tolerancia_mes = tolerancia;
        TRegistroAbate r;
        // The DIA part gets its own class and age in months, while the first and last month below
        // belong to the class given to the animal. The months rule therefore asks whether the DIA
        // age fits that class.
        r.DIA.idDIA = idDIA;
        r.DIA.idade.idFaixa = diaIdFaixa;
        r.DIA.idade.meses = diaMeses;
        r.idade.idFaixa = idFaixa;
        r.idade.faixaInicial = inicio;
        r.idade.faixaFinal = fim;
        QCOMPARE(regras::idadeDesclassificadaPeloDIA(p, r), desclassificado);
    }

    void janela_data() {
        QTest::addColumn<Nullable>("ponto");
        QTest::addColumn<Nullable>("exigencia");
        QTest::addColumn<Nullable>("motivo");
        QTest::addColumn<Nullable>("minimo");
        QTest::addColumn<Nullable>("maximo");
        QTest::addColumn<Nullable>("faixaFinal");
        QTest::addColumn<bool>("aplica");
        QTest::addColumn<bool>("fora");

        const Nullable cro("CRO"), um(1), mot("JAN"), null;
        // clang-format off
        QTest::newRow("24 inside")
            << cro << um << mot << Nullable(0) << Nullable(24) << Nullable(24) << true << false;
        QTest::newRow("25 outside")
            << cro << um << mot << Nullable(0) << Nullable(24) << Nullable(25) << true << true;
        QTest::newRow("below minimum")
            << cro << um << mot << Nullable(12) << Nullable(24) << Nullable(11) << true << true;
        // An empty maximum does not mean unlimited: even month 1 is outside. An empty minimum, in
        // the next row, does let month 1 in.
        QTest::newRow("empty maximum")
            << cro << um << mot << Nullable(0) << null << Nullable(1) << true << true;
        QTest::newRow("empty minimum")
            << cro << um << mot << null << Nullable(24) << Nullable(1) << true << false;
        QTest::newRow("class without last month")
            << cro << um << mot << Nullable(0) << Nullable(24) << null << true << true;
        // From here on the window does not apply, yet 25 is still outside 0..24. foraDaJanela
        // receives no parameters and ignores demand and motive, so callers need both answers.
        QTest::newRow("other station")
            << Nullable("ABC") << um << mot << Nullable(0) << Nullable(24) << Nullable(25) << false << true;
        QTest::newRow("no parameter row")
            << null << um << mot << Nullable(0) << Nullable(24) << Nullable(25) << false << true;
        QTest::newRow("not demanded")
            << cro << Nullable(0) << mot << Nullable(0) << Nullable(24) << Nullable(25) << false << true;
        QTest::newRow("no motive")
            << cro << um << null << Nullable(0) << Nullable(24) << Nullable(25) << false << true;
        // clang-format on
    }

    void janela() {
        QFETCH(Nullable, ponto);
        QFETCH(Nullable, exigencia);
        QFETCH(Nullable, motivo);
        QFETCH(Nullable, minimo);
        QFETCH(Nullable, maximo);
        QFETCH(Nullable, faixaFinal);
        QFETCH(bool, aplica);
        QFETCH(bool, fora);

        TParametros p;
        p.ponto_desclass_cronologia = ponto;
        TDestino d;
        d.exigenciaCronologia = exigencia;
        d.motivoDesclassCronologia = motivo;
        d.mesMinimoCronologia = minimo;
        d.mesMaximoCronologia = maximo;
        QCOMPARE(regras::janelaCronologiaAplica(p, d), aplica);
        QCOMPARE(regras::foraDaJanela(d, faixaFinal), fora);
    }

    // A map of (motive, destination) -> next destination plays the database.
    void cadeia_data() {
        // Entries are separated by blanks: A1:B2 means motive A at destination 1 leads to motive B
        // at destination 2. A dash in place of the motive leaves it empty.
        QTest::addColumn<QString>("mapa");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<int>("passos");

        // clang-format off
        QTest::newRow("next destination accepts") << "" << "A" << 1;
        QTest::newRow("A then B, then accepted") << "A1:B2" << "B" << 2;
        // A repeated or empty motive ends the walk after one lookup and keeps the motive already
        // held.
        QTest::newRow("next answers the same motive") << "A1:A2" << "A" << 1;
        QTest::newRow("next names no motive") << "A1:-2" << "A" << 1;
        // The lookups A1, B2 and C3 lead back to A1, which was already visited, so the walk stops
        // at C after three calls.
        QTest::newRow("A B C back to A") << "A1:B2 B2:C3 C3:A1" << "C" << 3;
        QTest::newRow("A B back to A") << "A1:B2 B2:A1" << "B" << 2;
        QTest::newRow("B and C cycle after A") << "A1:B2 B2:C3 C3:B2" << "C" << 3;
        // Visits are told apart by motive and destination together: A3 is new although A1 was
        // seen, so the walk goes on until A3 answers the known B2, and A is the result.
        QTest::newRow("same motive at another destination") << "A1:B2 B2:A3 A3:B2" << "A" << 3;
        // clang-format on
    }

    void cadeia() {
        QFETCH(QString, mapa);
        QFETCH(QString, resultado);
        QFETCH(int, passos);

        QMap<QString, regras::ProximoDestino> proximos;
        // Skipping empty parts lets an empty map give no entries; otherwise one blank part would
        // reach lados[1], which does not exist.
        for (const QString& par : mapa.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList lados = par.split(u':');
            const QString motivo = lados[1].left(1) == u'-' ? QString() : lados[1].left(1);
            proximos.insert(lados[0], regras::ProximoDestino{motivo, Nullable(lados[1].mid(1).toInt())});
        }
        int chamadas = 0;
        const auto passo = [&](const QString& motivo, const Nullable& destino) {
            ++chamadas;
            // The key joins both values, such as A1, and a missing entry means the destination
            // accepts the animal.
            const auto it = proximos.constFind(motivo + destino.text());
            return it == proximos.constEnd() ? std::nullopt : std::optional(*it);
        };
        QCOMPARE(regras::seguirCadeiaMotivo(QStringLiteral("A"), Nullable(1), passo), resultado);
        QCOMPARE(chamadas, passos);
    }

    // A database that keeps answering new destinations never ends on its own: the depth bound ends it.
    void cadeiaSemFim() {
        int chamadas = 0;
        const auto passo = [&](const QString&, const Nullable& destino) {
            ++chamadas;
            const qint64 seguinte = static_cast<qint64>(destino.toNumber()) + 1;
            return std::optional(
                regras::ProximoDestino{QStringLiteral("M%1").arg(seguinte), Nullable(seguinte)});
        };
        // Each answer is a new pair, so the check for repeats cannot stop the walk. The last
        // answer still counts: a bound of 3 would give M2, M3, M4 and return M4, hence the + 1
        // below.
        const QString fim = regras::seguirCadeiaMotivo(QStringLiteral("M1"), Nullable(1), passo);
        QCOMPARE(chamadas, regras::maximoPassosCadeia);
        QCOMPARE(fim, QStringLiteral("M%1").arg(regras::maximoPassosCadeia + 1));
    }
};

// This main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDesclassificacao)
#include "test_desclassificacao.moc"
