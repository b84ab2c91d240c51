#include "platform/preparedstatements.h"
#include "platform/query.h"
#include "platform/sqlparameters.h"
#include "platform/statementcount.h"
#include "platform/statementobserver.h"
#include "session/globallibrary.h"
#include "station/road.h"
#include "station/statements.h"
#include "support/engine.h"
#include "support/roadplant.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using Field = station::Screen::Field;
using Marker = station::Screen::Marker;

namespace {

QStringList descriptions(const QList<TEspecieGado>& genres) {
    QStringList names;
    for (const TEspecieGado& genre : genres)
        names << genre.descricao.text();
    return names;
}

qint64 statementsSent() {
    return platform::StatementCount::of(session::sessionConnection());
}

} // namespace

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

    // What the screen shows after the lookup and after each step key, decided by the road alone: the
    // message, the entry that opens and takes the focus, the lit marker.
    void stepsOnScreen_data() {
        QTest::addColumn<int>("atalho");
        QTest::addColumn<bool>("leu");
        QTest::addColumn<QString>("idade");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("passo");
        QTest::addColumn<int>("foco"); // -1: none asked
        QTest::addColumn<int>("aceso");
        QTest::addColumn<int>("pontos");
        const int identificacao = static_cast<int>(Field::Identification);
        const int idade = static_cast<int>(Field::Age);
        const int genero = static_cast<int>(Field::Genre);
        // clang-format off
        QTest::newRow("F4, record loaded") << station::atalho::cracha << true << "1"
            << "Aguardando Leitura do CRACHÁ!" << station::atalho::cracha << identificacao
            << static_cast<int>(Marker::Identification) << 0;
        QTest::newRow("F6") << station::atalho::idade << true << "1"
            << "Por Favor informe a Idade!" << station::atalho::idade << idade
            << static_cast<int>(Marker::Age) << 0;
        QTest::newRow("F6, code edited since") << station::atalho::idade << false << "1"
            << "É necessário LER O CRACHÁ antes !" << station::atalho::cracha << identificacao
            << static_cast<int>(Marker::Identification) << 0;
        QTest::newRow("F9") << station::atalho::genero << true << "2"
            << "" << station::atalho::genero << genero << static_cast<int>(Marker::Genre) << 0;
        QTest::newRow("F9, no age") << station::atalho::genero << true << " "
            << "É necessário informar a Idade antes !" << station::atalho::idade << identificacao
            << static_cast<int>(Marker::Age) << 15;
        QTest::newRow("F9, age not on file") << station::atalho::genero << true << "7"
            << "IDADE informada não cadastrada!!" << station::atalho::idade << identificacao
            << static_cast<int>(Marker::Age) << 15;
        // clang-format on
    }
    void stepsOnScreen() {
        QFETCH(int, atalho);
        QFETCH(bool, leu);
        QFETCH(QString, idade);
        QFETCH(QString, mensagem);
        QFETCH(int, passo);
        QFETCH(int, foco);
        QFETCH(int, aceso);
        QFETCH(int, pontos);
        StationFixture fx;
        const std::unique_ptr<station::Road> road = roadplant::roadRead(fx);
        QVERIFY(road);
        const station::Screen& screen = road->screen();
        QCOMPARE(screen.message, QStringLiteral("Por Favor informe a Idade!"));
        QVERIFY(screen.isOpen(Field::Age) && screen.isLit(Marker::Age));
        QCOMPARE(screen.lotQuantity, QStringLiteral("1 - 20"));
        QCOMPARE(screen.breed, std::optional<QString>(QStringLiteral("Nelore")));
        road->takeRequests();

        road->ageTyped(idade);
        if (!leu)
            road->edtCrachaChange(QStringLiteral("12"));
        road->ProcessaAtalho(atalho);
        QCOMPARE(screen.message, mensagem);
        QCOMPARE(road->operacaoTela.atalhoAcionado, passo);
        const station::Screen::Requests requests = road->takeRequests();
        QCOMPARE(requests.focus ? static_cast<int>(*requests.focus) : -1, foco);
        if (requests.focus)
            QVERIFY(screen.isOpen(*requests.focus));
        QVERIFY(screen.isLit(static_cast<Marker>(aceso)));
        QCOMPARE(screen.messagePoints, pontos);
        if (atalho == station::atalho::genero && passo == atalho)
            QCOMPARE(descriptions(screen.genres), QStringList({"Boi jovem", "Misto"}));
    }

    // A code not found leaves the record's labels, the identification step and a "?" to read again.
    void notFoundOnScreen() {
        StationFixture fx;
        const std::unique_ptr<station::Road> road = roadplant::roadRead(fx);
        QVERIFY(road);
        road->ProcessaLeitura(QStringLiteral("999"));
        const station::Screen& screen = road->screen();
        QCOMPARE(screen.message, QStringLiteral("Crachá Não Encontrado!"));
        QCOMPARE(screen.identification, QStringLiteral("?"));
        QCOMPARE(road->operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(screen.isLit(Marker::Identification) && !screen.confirmEnabled);
        QCOMPARE(screen.lotNumber, QStringLiteral("100"));
        QVERIFY(!screen.breed && screen.genres.isEmpty());
        const station::Screen::Requests requests = road->takeRequests();
        QVERIFY(requests.dropTypedAhead);
        QCOMPARE(requests.select, std::optional<Field>(Field::Identification));
    }

    // Leaving the age field asks nothing; the genre list that follows is the one the validation would have
    // left, narrowed to the class's valid genres even when the key held another carcass's.
    void leavingTheAgeFieldAsksNothing() {
        StationFixture fx;
        const std::unique_ptr<station::Road> road = roadplant::roadRead(fx);
        QVERIFY(road);
        road->ValidaIdade(QStringLiteral("4"));       // the key holds the adult classes' genres
        road->ProcessaLeitura(QStringLiteral("124")); // of class 1: the lookup adds the young ones
        QVERIFY(road->encontrado);
        const qint64 before = statementsSent();
        road->edtIdadeExit();
        QCOMPARE(statementsSent(), before);
        road->ProcessaAtalho(station::atalho::genero);
        QCOMPARE(descriptions(road->screen().genres), QStringList({"Boi jovem", "Misto"}));
        QCOMPARE(road->RegistroAbate.idade.faixaFinal, station::Nullable(12));
    }

    // A server session is ready for the line before its first carcass: each question a carcass asks was
    // asked once at start-up, and every statement runs on its generic plan. The embedded engine asks none.
    void serverSessionIsReadyForTheLine() {
        StationFixture fx;
        roadplant::build(fx);
        struct Texts : platform::StatementObserver {
            QStringList sent_;
            void sent(const QSqlDatabase&, const QString& text, const QVector<QVariant>&) override {
                sent_ << text;
            }
        } texts;
        platform::StatementObserver::install(&texts);
        station::Road road;
        road.start();
        platform::StatementObserver::install(nullptr);
        const bool server = currentEngine() == Engine::Server;
        for (const platform::Statement* asked :
             {&station::statements::Q_RegistroAbate, &station::statements::Q_Genero,
              &station::statements::Q_ValidaIdadeGenero, &station::statements::IdadeGravadaRegistroAbate}) {
            const QString text =
                platform::toPositional(asked->text(platform::dialectOf(session::sessionConnection()))).text;
            QVERIFY2(texts.sent_.count(text) == (server ? 2 : 0), asked->name());
            // Ready to be sent with others too.
            QVERIFY2(
                platform::PreparedStatements::batchNameOf(session::sessionConnection(), text).isEmpty() !=
                    server,
                asked->name());
        }
        QVERIFY(!road.genresOpen() && !road.encontrado);
        if (server) {
            QSqlQuery q(session::sessionConnection());
            QVERIFY(q.exec(QStringLiteral("SELECT current_setting('plan_cache_mode')")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("force_generic_plan"));
        }
    }
};

QTEST_MAIN(TestRoadSteps)
#include "test_roadsteps.moc"
