/*
 * Checks the report's figures by comparing them with values worked out by hand. Before each test a
 * fresh suite database is filled with the hand-built plant and a session is opened on it; each
 * test then loads figures for a company and a range of days. Small helpers flatten counts, totals
 * and pace into short strings, so that one comparison covers many fields and a failure prints them
 * together. The tests share only the fixture and the session, both renewed around every test, so
 * they can run in any order.
 */
#include "platform/error.h"
#include "report/figures.h"
#include "support/engine.h"
#include "support/reportplant.h"
#include "support/suitedbfixture.h"

#include <QTest>

namespace {

// The expected pace texts spell out the day of the month, so they hold only while this date is a
// 10th. The other cases are reached by adding one to three days to it.
const QDate kSplitDay = reportplant::kSplitDay;

// QMap iterates in ascending key order, so the text is the same on every run: two of class 1 and
// one of class 2 give "1:2 2:1".
QString classesOf(const QMap<qint64, int>& byClass) {
    QStringList parts;
    for (auto c = byClass.cbegin(); c != byClass.cend(); ++c)
        parts << QStringLiteral("%1:%2").arg(c.key()).arg(c.value());
    return parts.join(u' ');
}

// The order of the numbers is fixed, and every expected text relies on it: carcasses, classified,
// waiting, changed, disqualified.
QString totalsOf(const report::Figures& f) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(f.carcasses)
        .arg(f.classified)
        .arg(f.waiting)
        .arg(f.changed)
        .arg(f.disqualified);
}

// Per user, the quarters of an hour with their carcasses, those with none left out.
QString paceOf(const report::Figures& f) {
    // Since empty quarters do not show in this text, the tests check the number of slots
    // separately. The day is part of each slot's label, which keeps equal hours of a two-day range
    // apart.
    QStringList users;
    for (auto user = f.pace.cbegin(); user != f.pace.cend(); ++user) {
        QStringList quarters;
        for (const report::PaceSlot& slot : user.value())
            if (slot.carcasses)
                quarters << QStringLiteral("%1=%2")
                                .arg(slot.start.toString(QStringLiteral("dd HH:mm")))
                                .arg(slot.carcasses);
        users << user.key() + u' ' + quarters.join(u',');
    }
    return users.join(u'|');
}

} // namespace

// The report's figures, read through its statements on a station's session, on both engines: every one of
// the hand-built plant's figures as known in advance.
class TestReportFigures : public QObject {
    Q_OBJECT

    SuiteDbFixture* db_ = nullptr;
    QSqlDatabase session_;

private slots:
    // Qt Test takes rows added here as global data: every test function runs once per engine row,
    // with its own init and cleanup.
    void initTestCase_data() { addEngineRows(); }

    // The plant is built before the session opens, and the session is opened for the same company,
    // 1, that most tests pass to loadFigures.
    void init() {
        db_ = new SuiteDbFixture;
        reportplant::build(*db_);
        session_ = db_->openSession(1);
    }
    // Qt Test calls this even after a failed comparison has left the test early. The session
    // handle is dropped before the fixture goes, because Qt complains when a connection is removed
    // while a QSqlDatabase still refers to it.
    void cleanup() {
        session_ = {};
        delete db_;
        db_ = nullptr;
    }

    void theDayOfASplitLot() {
        const report::Figures f = report::loadFigures(session_, 1, kSplitDay, kSplitDay);
        // carcasses, classified, waiting, changed here, disqualified
        QCOMPARE(totalsOf(f), QStringLiteral("5 4 1 1 2"));

        QCOMPARE(f.classes.size(), 3);
        QCOMPARE(f.classes[0].code, QStringLiteral("0"));
        QCOMPARE(f.classes[2].description, QStringLiteral("4 dentes"));
        // The keys here are not the class codes: code "0" is among the classes, yet the keys run
        // from 1 to 3. The counts add up to the 4 classified, as the waiting carcass has no class
        // to be counted under.
        QCOMPARE(classesOf(f.byClass), QStringLiteral("1:2 2:1 3:1"));

        QCOMPARE(f.lots.size(), 2);
        const report::LotFigures& split = f.lots[0];
        QCOMPARE(split.number, QStringLiteral("5001"));
        QCOMPARE(split.order, 10);
        QCOMPARE(split.destination, QStringLiteral("EXP"));
        QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                     .arg(split.carcasses)
                     .arg(split.classified)
                     .arg(split.changed)
                     .arg(split.disqualified),
                 QStringLiteral("3 2 1 2"));
        // Two classes for three carcasses: the lot holds the day's one waiting carcass, which
        // byClass leaves out.
        QCOMPARE(classesOf(split.byClass), QStringLiteral("2:1 3:1"));
        QCOMPARE(f.lots[1].number, QStringLiteral("5002"));
        QCOMPARE(classesOf(f.lots[1].byClass), QStringLiteral("1:2"));
        QCOMPARE(f.lots[1].changed, 0); // no class from the first point is no change

        QCOMPARE(f.orders.size(), 2);
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(f.orders[0].order)
                     .arg(f.orders[0].carcasses)
                     .arg(f.orders[0].classified)
                     .arg(f.orders[0].disqualified)
                     .arg(classesOf(f.orders[0].byClass)),
                 QStringLiteral("10 3 2 2 2:1 3:1"));
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(f.orders[1].order)
                     .arg(f.orders[1].carcasses)
                     .arg(f.orders[1].classified)
                     .arg(f.orders[1].disqualified)
                     .arg(classesOf(f.orders[1].byClass)),
                 QStringLiteral("11 2 2 0 1:2"));

        // A motive given twice (at two points) counts once; the destination is the gutter's when it gave one.
        QCOMPARE(f.disqualifiedCarcasses.size(), 2);
        const report::DisqualifiedCarcass& first = f.disqualifiedCarcasses[0];
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(first.lot)
                     .arg(first.sequence)
                     .arg(first.badge, first.ageClass, first.destination, first.motives.join(u',')),
                 QStringLiteral("5001 1 11 2 EXP CRO#UE,I#D.I.A."));
        // Both disqualified carcasses are of lot 5001, whose destination is EXP, so MI here shows
        // the gutter's destination taking precedence.
        const report::DisqualifiedCarcass& second = f.disqualifiedCarcasses[1];
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(second.sequence)
                     .arg(second.badge, second.ageClass, second.destination, second.motives.join(u',')),
                 QStringLiteral("2 12 4 MI S#D.I.A."));
        QStringList motives;
        for (const report::MotiveCount& m : f.byMotive)
            motives << QStringLiteral("%1/%2/%3").arg(m.motive, m.kind).arg(m.carcasses);
        // Sorted first, so the test does not depend on the order in which motives are loaded. The
        // counts add up to 3 for 2 carcasses because the first one has two different motives.
        motives.sort();
        QCOMPARE(motives.join(u' '), QStringLiteral("CRO#UE/CRONOLOGIA/1 I#D.I.A./IDADE/1 S#D.I.A./DIA/1"));
        QStringList destinations;
        for (const report::Count& d : f.byDestination)
            destinations << QStringLiteral("%1/%2").arg(d.name).arg(d.carcasses);
        destinations.sort();
        QCOMPARE(destinations.join(u' '), QStringLiteral("EXP/1 MI/1"));

        // Every quarter from the first classification to the last, for each user; DIEGO, who classified
        // nothing that day, has no line, nor does company 2's CARLA.
        QCOMPARE(f.pace.keys(), (QStringList{QStringLiteral("ANA"), QStringLiteral("BRUNO")}));
        // 08:00, 08:15, 08:30 and 08:45 make four slots. BRUNO's list starts at 08:00 too, before
        // his first carcass at 08:15, hence his first slot of 0.
        QCOMPARE(f.pace.value(QStringLiteral("ANA")).size(), 4);
        QCOMPARE(f.pace.value(QStringLiteral("BRUNO")).first().carcasses, 0);
        QCOMPARE(paceOf(f), QStringLiteral("ANA 10 08:00=2,10 08:45=1|BRUNO 10 08:15=1"));
    }

    // A lot slaughtered over two days is one lot in a range, and each day's part on its own day.
    void aRangeAndTheSecondDay() {
        const report::Figures range = report::loadFigures(session_, 1, kSplitDay, kSplitDay.addDays(1));
        // Both ends of the range are included: the first day's 5 4 1 1 2 plus the second day's 1 1
        // 0 0 0.
        QCOMPARE(totalsOf(range), QStringLiteral("6 5 1 1 2"));
        QCOMPARE(range.lots.size(), 2);
        QCOMPARE(range.lots[0].carcasses, 4);
        QCOMPARE(classesOf(range.lots[0].byClass), QStringLiteral("2:2 3:1"));
        QCOMPARE(paceOf(range),
                 QStringLiteral("ANA 10 08:00=2,10 08:45=1|BRUNO 10 08:15=1|DIEGO 11 07:00=1"));
        // 08:00 of the 10th to 07:00 of the 11th, every quarter.
        QCOMPARE(range.pace.value(QStringLiteral("DIEGO")).size(), 93);

        const report::Figures second =
            report::loadFigures(session_, 1, kSplitDay.addDays(1), kSplitDay.addDays(1));
        QCOMPARE(totalsOf(second), QStringLiteral("1 1 0 0 0"));
        QCOMPARE(second.lots.size(), 1);
        QCOMPARE(second.lots[0].id, 100);
    }

    void everyCarcassDisqualified() {
        const report::Figures f =
            report::loadFigures(session_, 1, kSplitDay.addDays(2), kSplitDay.addDays(2));
        // Waiting and disqualified overlap: one of the two carcasses has no class yet and still
        // counts as disqualified.
        QCOMPARE(totalsOf(f), QStringLiteral("2 1 1 0 2"));
        QCOMPARE(f.disqualifiedCarcasses.size(), 2);
        QCOMPARE(f.byMotive.size(), 1);
        QCOMPARE(f.byMotive[0].carcasses, 2);
        QCOMPARE(f.byDestination.size(), 1);
        QCOMPARE(f.disqualifiedCarcasses[1].ageClass, QString()); // waiting: no class yet
    }

    void theEmptyDayAndAnotherCompany() {
        const report::Figures empty =
            report::loadFigures(session_, 1, kSplitDay.addDays(3), kSplitDay.addDays(3));
        QVERIFY(empty.empty());
        QCOMPARE(totalsOf(empty), QStringLiteral("0 0 0 0 0"));
        QVERIFY(empty.lots.isEmpty() && empty.classes.isEmpty() && empty.pace.isEmpty() &&
                empty.disqualifiedCarcasses.isEmpty());

        // Company 2 has a carcass on the same day; its figures come out alone, just as company 1's
        // totals leave it out.
        const report::Figures other = report::loadFigures(db_->openSession(2), 2, kSplitDay, kSplitDay);
        QCOMPARE(totalsOf(other), QStringLiteral("1 1 0 1 1"));
        QCOMPARE(paceOf(other), QStringLiteral("CARLA 10 08:00=1"));
    }
};

// The guiless main still creates a QCoreApplication, which Qt needs to load its SQL driver
// plugins, but requires no display.
QTEST_GUILESS_MAIN(TestReportFigures)
#include "test_reportfigures.moc"
