#include "station/road.h"
#include "support/engine.h"
#include "support/roadplant.h"

#include <QTest>

#include <memory>

using station::AgeStep;
using station::ConfirmationCheck;
using station::GenreStep;

Q_DECLARE_METATYPE(ConfirmationCheck)
Q_DECLARE_METATYPE(GenreStep)

// What the road decides at the age step, the genre step and the confirmation's checks, with no window: the
// window only shows it.
class TestRoadSteps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }

    void confirmationChecks_data() {
        QTest::addColumn<QString>("idade");
        QTest::addColumn<bool>("leu");
        QTest::addColumn<ConfirmationCheck>("resultado");
        QTest::newRow("young class, young genre") << "2" << true << ConfirmationCheck::Passes;
        QTest::newRow("adult class, young genre") << "3" << true << ConfirmationCheck::AgeNotForGenre;
        QTest::newRow("class not on file") << "7" << true << ConfirmationCheck::AgeNotRegistered;
        QTest::newRow("no age") << "" << true << ConfirmationCheck::NoAge;
        QTest::newRow("code edited since the reading") << "2" << false << ConfirmationCheck::NoIdentification;
    }
    void confirmationChecks() {
        QFETCH(QString, idade);
        QFETCH(bool, leu);
        QFETCH(ConfirmationCheck, resultado);
        StationFixture fx;
        const std::unique_ptr<station::Road> road = roadplant::roadRead(fx);
        QVERIFY(road);
        QVERIFY(road->encontrado);
        road->operacaoTela.leuCracha = leu;
        road->takeScreenValues(idade);
        QCOMPARE(road->checkConfirmation(idade), resultado);
    }

    void genreStep_data() {
        QTest::addColumn<QString>("idade");
        QTest::addColumn<GenreStep>("resultado");
        QTest::newRow("registered") << " 2 " << GenreStep::Opens;
        QTest::newRow("not registered") << "7" << GenreStep::AgeNotRegistered;
        QTest::newRow("empty") << "  " << GenreStep::NeedsAge;
    }
    void genreStep() {
        QFETCH(QString, idade);
        QFETCH(GenreStep, resultado);
        StationFixture fx;
        const std::unique_ptr<station::Road> road = roadplant::roadRead(fx);
        QVERIFY(road);
        QCOMPARE(road->genreStep(idade), resultado);
    }

    // F6 and the confirmation need a reading that still stands on a badge station; an age disqualification
    // on file locks the age but for the traceability codes that reopen it.
    void ageStep() {
        StationFixture fx;
        const std::unique_ptr<station::Road> road = roadplant::roadRead(fx);
        QVERIFY(road);
        QCOMPARE(road->ageStep(), AgeStep::Opens);
        QVERIFY(road->confirmEnabled());
        road->operacaoTela.leuCracha = false;
        QCOMPARE(road->ageStep(), AgeStep::NeedsReading);
        QVERIFY(!road->confirmEnabled()); // a badge station needs the reading
        road->Parametros.metodoIdentificaAnimalAbate = station::Nullable(QStringLiteral("E"));
        QVERIFY(road->confirmEnabled()); // a label station does not
        QCOMPARE(road->ageStep(), AgeStep::Opens);
        road->Parametros.metodoIdentificaAnimalAbate = station::Nullable(QStringLiteral("C"));
        road->operacaoTela.leuCracha = true;
        road->RegistroAbate.idade.existeAnomalia = true;
        QCOMPARE(road->ageStep(), AgeStep::AgeLocked);
        road->RegistroAbate.numeroBrinco = station::Nullable(road->SiglaRastreabilidade.SB_EX);
        QCOMPARE(road->ageStep(), AgeStep::Opens);
    }
};

QTEST_MAIN(TestRoadSteps)
#include "test_roadsteps.moc"
