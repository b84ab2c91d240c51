#include "station/registroabatestore.h"
#include "support/engine.h"
#include "support/failingtrigger.h"
#include "support/roadplant.h"

#include <QTest>

using station::Nullable;
using station::RegistroAbateStore;

// The station's data without a window: the lookup's rows as the station's records, and the confirmation's
// writes in one transaction, on a suite database with the session connected as the module connects it.
class TestStore : public QObject {
    Q_OBJECT

    // Record 100 of the plant as the lookup loads it, reclassified 4 ("Mais de 36 meses", outside the
    // window 0-24 of its destination) with genre 20, disqualified against a DIA and by its chronology.
    static TRegistroAbate reclassificado(RegistroAbateStore& store) {
        if (!store.buscaRegistroAbate(StationFixture::dataAbate, QStringLiteral("123"), QStringLiteral("C"),
                                      0, Nullable(1)))
            return {};
        TRegistroAbate r;
        store.copiaRegistro(r);
        store.carregaDIA(store.idDiaLido(), r.DIA);
        r.idade.idFaixa = Nullable(4);
        r.especie.idEspecieGado = Nullable(20);
        r.anomalias.idade = {QStringLiteral("I#D.I.A."), true, true};
        r.anomalias.cronologia = {QStringLiteral("CRO-UE"), true, true};
        return r;
    }

    // The plant with a DIA for record 100 and anomaly rows of this point, of another point and of another
    // motive.
    static void planta(StationFixture& fx) {
        roadplant::build(fx);
        roadplant::dia(fx, roadplant::registro, 1, 20, 2);
        roadplant::historico(fx, roadplant::registro, QStringLiteral("I#D.I.A."), QStringLiteral("CAL"));
        roadplant::historico(fx, roadplant::registro, QStringLiteral("CRO-UE"), QStringLiteral("CRO"));
        roadplant::historico(fx, roadplant::registro, QStringLiteral("CRO-UE"), QStringLiteral("CAL"));
        roadplant::historico(fx, roadplant::registro, QStringLiteral("OUTRO"), QStringLiteral("CRO"));
    }

    static QString classificacao(StationFixture& fx) {
        return fx.db
            .scalar(QStringLiteral(
                "SELECT ID_IDADE || '/' || ID_IDADE_PONTO1 || '/' || ID_ESPECIE || '/' || "
                "ULTIMO_PONTO_ATUALIZADO || '/' || USUARIO_CRONOLOGIA || '/' || "
                "CASE WHEN DATA_CRONOLOGIA IS NULL THEN 0 ELSE 1 END FROM REGISTRO_ABATE WHERE "
                "ID_REGISTRO_ABATE = 100"))
            .toString();
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    // A badge or a label's sequence on the slaughter date of the company finds its record, mapped to the
    // station's record; anything else finds nothing and leaves no record row standing.
    void lookup_data() {
        QTest::addColumn<QString>("cracha");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("sequencia");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<int>("registro");
        QTest::newRow("badge") << "123"
                               << "C" << 0 << StationFixture::dataAbate << 100;
        QTest::newRow("label sequence") << ""
                                        << "E" << 8 << StationFixture::dataAbate << 101;
        QTest::newRow("badge not on file") << "999"
                                           << "C" << 0 << StationFixture::dataAbate << 0;
        QTest::newRow("badge of another day") << "123"
                                              << "C" << 0 << StationFixture::dataAbate.addDays(-1) << 0;
        QTest::newRow("sequence read as a badge") << ""
                                                  << "C" << 8 << StationFixture::dataAbate << 0;
    }
    void lookup() {
        QFETCH(QString, cracha);
        QFETCH(QString, tipo);
        QFETCH(int, sequencia);
        QFETCH(QDate, data);
        QFETCH(int, registro);
        StationFixture fx;
        roadplant::build(fx);
        roadplant::dia(fx, roadplant::registro, 1, 20, 2);
        RegistroAbateStore store;

        const bool achou = store.buscaRegistroAbate(data, cracha, tipo, sequencia, Nullable(1));

        QCOMPARE(achou, registro != 0);
        if (!achou) {
            QVERIFY(store.idDiaLido().isNull());
            return;
        }
        TRegistroAbate r;
        store.copiaRegistro(r);
        QCOMPARE(r.idRegistroAbate, Nullable(registro));
        QCOMPARE(r.idLoteAbate, Nullable(1));
        QCOMPARE(r.quantidadeCbLote, Nullable(20));
        QCOMPARE(r.numeroCracha, Nullable(registro == 100 ? 123 : 124));
        QCOMPARE(r.sequenciaAbate, Nullable(registro == 100 ? 7 : 8));
        QCOMPARE(r.sexo.value, Nullable("M"));
        QCOMPARE(r.idade.idFaixa, Nullable(1));
        QCOMPARE(r.idade.codigoFaixa, Nullable(1));
        QCOMPARE(r.destino.siglaDestinoAbate, Nullable("UE"));
        QCOMPARE(r.destino.idDestinoAbate, Nullable(1));
        QCOMPARE(r.destino.mesMaximoCronologia, Nullable(24));
        QCOMPARE(r.destino.motivoDesclassCronologia, Nullable("CRO-UE"));
        QCOMPARE(r.raca.descricao, registro == 100 ? Nullable("Nelore") : Nullable());
        QCOMPARE(store.idIdadeLida(), 1.0);
        QCOMPARE(store.idEspecieLida(), 10.0);
        QCOMPARE(store.idDiaLido(), registro == 100 ? Nullable(1) : Nullable());
        QCOMPARE(store.buscaOrdemLote(1, registro), registro == 100 ? 1 : 2);
    }

    // The genre list of the lot and sex follows the valid genres of the key table; the list keeps its
    // current row while its rows are read.
    void genreList() {
        StationFixture fx;
        roadplant::build(fx);
        RegistroAbateStore store;
        store.limpaGenerosValidos();
        store.carregaGenerosValidos(4, 0); // class 4: the adult group, and the group valid at any age

        store.abreGeneros(Nullable(1), QStringLiteral("M"));
        QVERIFY(store.localizaGenero(Nullable(30)));
        QVERIFY(!store.localizaGenero(Nullable(10))); // young, not valid for class 4: stays put
        QCOMPARE(store.generos().size(), 2);
        QCOMPARE(store.generos()[0].descricao, Nullable("Boi adulto"));
        QCOMPARE(store.generoAtual()->idEspecieGado, Nullable(30));
        QVERIFY(store.idadeCompativelGenero(4, 20) && !store.idadeCompativelGenero(4, 10));

        store.fechaGeneros();
        QVERIFY(!store.generoAtual() && store.generos().isEmpty());
    }

    // The record, its DIA anomaly and its chronology anomaly in one transaction: the DIA rows are replaced
    // by one of this point, this point's chronology rows go with the class change, and the motive's rows
    // make way for one of this point; other points' rows of other motives stay.
    void writes() {
        StationFixture fx;
        planta(fx);
        RegistroAbateStore store;
        const TRegistroAbate r = reclassificado(store);
        QCOMPARE(r.DIA.idDIA, Nullable(1));

        store.gravaClassificacao(r, 1, QStringLiteral("CRO-UE"));

        QCOMPARE(classificacao(fx), QStringLiteral("4/1/20/CRO/ESTACAO/1"));
        QCOMPARE(roadplant::historicoDe(fx, roadplant::registro),
                 QStringList({"CRO-UE/CRO/NE", "I#D.I.A./CRO/NE", "OUTRO/CRO/NE"}));
    }

    // A class on file that another station changed since the lookup, or a write the database refuses:
    // nothing is written, the failure says why, and the connection holds no transaction (the same save goes
    // through once the cause is gone).
    void failuresWriteNothing_data() {
        QTest::addColumn<bool>("outraEstacao"); // else the database refuses the history insert
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("class changed by another station")
            << true
            << "A idade do animal foi alterada por outra estação depois da leitura. Faça a leitura "
               "novamente.";
        QTest::newRow("history insert refused") << false << failingtrigger::message;
    }
    void failuresWriteNothing() {
        QFETCH(bool, outraEstacao);
        QFETCH(QString, mensagem);
        StationFixture fx;
        planta(fx);
        RegistroAbateStore store;
        const TRegistroAbate r = reclassificado(store);
        if (outraEstacao)
            fx.db.exec(
                QStringLiteral("UPDATE REGISTRO_ABATE SET ID_IDADE = 3 WHERE ID_REGISTRO_ABATE = 100"));
        else
            failingtrigger::install(fx.db, QStringLiteral("INSERT"), QStringLiteral("HISTORICO_ANOMALIA"));
        const QString antes = roadplant::retrato(fx);

        try {
            store.gravaClassificacao(r, 1, QStringLiteral("CRO-UE"));
            QFAIL("the save went through");
        } catch (const station::FalhaGravacao& falha) {
            QCOMPARE(falha.message(), mensagem);
        }
        QCOMPARE(roadplant::retrato(fx), antes);

        failingtrigger::remove(fx.db);
        store.gravaClassificacao(r,
                                 fx.db
                                     .scalar(QStringLiteral("SELECT ID_IDADE FROM REGISTRO_ABATE WHERE "
                                                            "ID_REGISTRO_ABATE = 100"))
                                     .toDouble(),
                                 QStringLiteral("CRO-UE"));
        QVERIFY(classificacao(fx).startsWith(QStringLiteral("4/")));
    }

    // After a commit whose answer was lost, whether the record holds the save: the class, genre, user and
    // clock stamp it wrote, read under the record's lock.
    void lastSaveRecorded() {
        StationFixture fx;
        planta(fx);
        RegistroAbateStore store;
        QVERIFY(!store.lastSaveRecorded()); // no save yet
        const TRegistroAbate r = reclassificado(store);

        failingtrigger::install(fx.db, QStringLiteral("INSERT"), QStringLiteral("HISTORICO_ANOMALIA"));
        QVERIFY_THROWS_EXCEPTION(station::FalhaGravacao,
                                 store.gravaClassificacao(r, 1, QStringLiteral("CRO-UE")));
        QVERIFY(!store.lastSaveRecorded()); // its writes were undone
        failingtrigger::remove(fx.db);

        store.gravaClassificacao(r, 1, QStringLiteral("CRO-UE"));
        QVERIFY(store.lastSaveRecorded());
        fx.db.exec(QStringLiteral("UPDATE REGISTRO_ABATE SET ID_ESPECIE = 10 WHERE ID_REGISTRO_ABATE = 100"));
        QVERIFY(!store.lastSaveRecorded()); // another save since
    }
};

QTEST_MAIN(TestStore)
#include "test_store.moc"
