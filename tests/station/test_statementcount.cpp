#include "platform/statementcount.h"
#include "platform/statementobserver.h"
#include "session/globallibrary.h"
#include "station/classificacaocronologia.h"
#include "support/engine.h"
#include "support/roadplant.h"

#include <QLineEdit>
#include <QTest>

#include <utility>

using roadplant::digita;
using roadplant::tecla;

namespace {
enum class Way { Reader, Typed, Genre };
} // namespace
Q_DECLARE_METATYPE(Way)

// What one carcass costs in statements sent to the database, step by step, on the three roads an operator
// takes: the reader's (the badge read, the age typed and closed with Enter, F12), the keyboard's (the badge
// typed and closed with Enter, F6, the age, Enter, F12) and the genre's (the badge read, the age, Enter, F9
// to the genre box, F12 there). Each step asks a question once; a question asked again with nothing changed
// (the age field's exit and the confirmation validate the age again) shows here as a higher count, and the
// same step costs the same on every road. The rows the confirmation writes are checked by test_confirmation.
class TestStatementCount : public QObject {
    Q_OBJECT

    struct Steps {
        qint64 lookup = 0;
        qint64 age = 0;
        qint64 genre = 0;
        qint64 confirmation = 0;
        // The round trips of the lookup and the confirmation (the server sends what waits on no answer
        // together).
        qint64 lookupTrips = 0;
        qint64 confirmationTrips = 0;
    };

    // The carcass of a badge classified with the age code along the road, and what each step sent.
    static Steps classify(TF_ClassificacaoCronologia* w, Way way, const QString& badge, const QString& age) {
        const QSqlDatabase db = session::sessionConnection();
        Steps sent;
        qint64 before = platform::StatementCount::of(db);
        const auto since = [&] {
            const qint64 now = platform::StatementCount::of(db);
            return now - std::exchange(before, now);
        };
        qint64 tripsBefore = platform::StatementCount::roundTripsOf(db);
        const auto tripsSince = [&] {
            const qint64 now = platform::StatementCount::roundTripsOf(db);
            return now - std::exchange(tripsBefore, now);
        };
        auto* const ageField = control<QLineEdit>(w, "edtIdade");
        if (way == Way::Typed) {
            if (QApplication::focusWidget() != control<QLineEdit>(w, "edtCracha"))
                return {};
            digita(badge);
            tecla(Qt::Key_Return);
            sent.lookup = since();
            sent.lookupTrips = tripsSince();
            tecla(Qt::Key_F6); // the Enter moved on from the age field the lookup opened
        } else {
            w->ComDataPacketPacket(badge);
            sent.lookup = since();
            sent.lookupTrips = tripsSince();
        }
        if (QApplication::focusWidget() != ageField)
            return {};
        digita(age); // over the class the lookup selected
        tecla(Qt::Key_Return);
        sent.age = since();
        if (way == Way::Genre) {
            tecla(Qt::Key_F9);
            if (QApplication::focusWidget() != control<station::LookupBox>(w, "DBLkGenero"))
                return {};
            sent.genre = since();
        }
        tripsSince();
        tecla(Qt::Key_F12);
        sent.confirmation = since();
        sent.confirmationTrips = tripsSince();
        return sent;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    void perCarcass_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("age");
        QTest::addColumn<bool>("withDia");
        QTest::addColumn<int>("lookup");
        QTest::addColumn<int>("ageStep");
        QTest::addColumn<int>("genreStep");
        QTest::addColumn<int>("confirmation");
        // The embedded database begins and ends its transaction with statements of the connection, as the
        // server's driver does: the counts agree.
        QTest::newRow("read, class kept") << Way::Reader << "1" << false << 10 << 4 << 0 << 7;
        QTest::newRow("read, class changed") << Way::Reader << "2" << false << 10 << 4 << 0 << 8;
        QTest::newRow("read, class changed, with a DIA") << Way::Reader << "2" << true << 10 << 4 << 0 << 9;
        QTest::newRow("typed, class kept") << Way::Typed << "1" << false << 10 << 4 << 0 << 7;
        QTest::newRow("typed, class changed") << Way::Typed << "2" << false << 10 << 4 << 0 << 8;
        QTest::newRow("genre box, class kept") << Way::Genre << "1" << false << 10 << 4 << 2 << 7;
        QTest::newRow("genre box, class changed") << Way::Genre << "2" << false << 10 << 4 << 2 << 8;
    }

    // Two carcasses in a row, as the line brings them: the second pins the count (the session's user is
    // asked by the first confirmation only), and each writes its class.
    void perCarcass() {
        QFETCH(Way, way);
        QFETCH(QString, age);
        QFETCH(bool, withDia);
        QFETCH(int, lookup);
        QFETCH(int, ageStep);
        QFETCH(int, genreStep);
        QFETCH(int, confirmation);
        StationFixture f;
        roadplant::build(f);
        if (withDia) {
            roadplant::dia(f, roadplant::registro, 1, 20, 2);
            roadplant::dia(f, roadplant::outroRegistro, 2, 20, 2);
        }
        TF_ClassificacaoCronologia* w = f.station();
        QVERIFY(w);

        const Steps first = classify(w, way, QStringLiteral("123"), age);
        const Steps second = classify(w, way, QStringLiteral("124"), age);
        QCOMPARE(second.lookup, lookup);
        QCOMPARE(second.age, ageStep);
        QCOMPARE(second.genre, genreStep);
        QCOMPARE(second.confirmation, confirmation);
        // On the server the lookup's ten statements take four round trips (the record with the legend; what
        // the record's lot, DIA, class and destination ask; the valid genres into the key table; the genre
        // list), and the confirmation's five (the DIA with the class-genre check; BEGIN; the class on file
        // under its lock with the clock; the writes; COMMIT), however many writes it sends.
        const bool server = currentEngine() == Engine::Server;
        QCOMPARE(second.lookupTrips, server ? 4 : second.lookup);
        QCOMPARE(second.confirmationTrips, server ? 5 : second.confirmation);
        QCOMPARE(first.lookup, second.lookup);
        QCOMPARE(first.age, second.age);
        QCOMPARE(first.genre, second.genre);
        QCOMPARE(first.confirmation, second.confirmation + 1);
        for (const int id : {roadplant::registro, roadplant::outroRegistro})
            QCOMPARE(
                f.db.scalar(QStringLiteral("SELECT ID_IDADE FROM REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1")
                                .arg(id))
                    .toInt(),
                age.toInt());
    }

    // The genre road: the age typed, F9 opens the genre box, F12 saves from it. The save closes the box's
    // panel, which closes the box; nothing is asked after the commit (the box's closing reloaded the genre
    // list of a record no longer on screen).
    void nothingAfterTheCommit() {
        StationFixture f;
        roadplant::build(f);
        TF_ClassificacaoCronologia* w = f.station();
        QVERIFY(w);
        w->ComDataPacketPacket(QStringLiteral("123"));
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(QStringLiteral("2"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_F9);
        QCOMPARE(QApplication::focusWidget(), control<station::LookupBox>(w, "DBLkGenero"));
        tecla(Qt::Key_Down); // class 2 also offers "Misto"

        struct Texts : platform::StatementObserver {
            QStringList sent_;
            void sent(const QSqlDatabase&, const QString& text, const QVector<QVariant>&) override {
                sent_ << text;
            }
        } texts;
        platform::StatementObserver::install(&texts);
        tecla(Qt::Key_F12);
        QCoreApplication::processEvents();
        platform::StatementObserver::install(nullptr);

        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando Leitura do Crachá!"));
        QVERIFY(!texts.sent_.isEmpty());
        QVERIFY2(texts.sent_.last().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0,
                 qPrintable(texts.sent_.join(u'\n')));
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT ID_IDADE || ' ' || ID_ESPECIE FROM REGISTRO_ABATE "
                                            "WHERE ID_REGISTRO_ABATE = %1")
                                 .arg(roadplant::registro))
                     .toString(),
                 QStringLiteral("2 30"));
    }
};

QTEST_MAIN(TestStatementCount)
#include "test_statementcount.moc"
