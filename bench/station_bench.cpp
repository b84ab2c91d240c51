// The station's cycle against the bare SQL it must run, on a plant-year database and a small one, on the
// embedded engine and on the server engine.
//
// For each engine and scale: a demo suite database is built (and copied, so both sides start from the same
// rows); the real station window, shown and active, reads badges from a pseudo-terminal and takes real key
// strokes for N carcasses of the last slaughter day, while the engine's floor (floor.h) records every
// statement it runs with its bound values; after each carcass the floor runs the same statements with the
// same values in the same order on the copy, on a session set up as the module's. After each step the
// window is also rendered once into an image, outside the station's time: the second floor is the bare SQL
// plus painting each screen the operator must see.
//
// Usage: station-bench [--engine embedded|server|both] [--days N] [--head N] [--history N] [--carcasses N]
// [--small-head N] [--seed N] [--delay-ms MS] (--small-head is the number of records of the small database;
// --delay-ms the round trip a plant's network adds, which the server engine's sessions get through a relay
// on the loopback). The server engine runs on the server CRONOLOGIA_TEST_SERVER names, or on one the
// benchmark starts and stops.

#include "delayrelay.h"
#include "floor.h"
#include "privateserver.h"
#include "serverfloor.h"
#include "sqlitefloor.h"

#include "platform/error.h"
#include "platform/statementcount.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "station/classificacaocronologia.h"
#include "support/processstats.h"
#include "support/stationdriver.h"
#include "support/suitedbfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Options {
    bool embedded = true;
    bool server = true;
    int days = 250;
    int head = 1500;
    int history = 1000000;
    int carcasses = 2000;
    int smallRecords = 10000;
    quint32 seed = 1;
    int delayUs = 0; // the round trip the server engine's connections get on top of the loopback's
};

struct Stats {
    double median = 0;
    double p99 = 0;
};

Stats statsOf(std::vector<double> ms) {
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    const auto n = ms.size();
    const auto at99 = std::min(n - 1, static_cast<size_t>(std::ceil(0.99 * static_cast<double>(n))) - 1);
    return {ms[n / 2], ms[at99]};
}

struct Memory {
    qint64 peakKb = 0;
    qint64 rssKb = 0;
};

struct ScaleResult {
    QString name;
    Engine engine = Engine::Embedded;
    int records = 0;
    int delayUs = 0;
    double generateS = 0;
    double startupMs = 0;
    std::vector<double> lookup, confirmation, floorLookup, floorConfirmation, paintLookup, paintConfirmation;
    Memory after100, afterAll;
    int failures = 0;
    int dialogs = 0;
    int unreadable = 0;
    int floorFailures = 0;
    qint64 statements = 0;  // sent by the station's connection over all carcasses
    qint64 roundTrips = 0;  // the times it waited for their answers
    qint64 recorded = 0;    // of which the floor recorded
    double roundTripUs = 0; // server only
    std::map<QByteArray, int> stationReuse;
    std::map<QByteArray, Floor::Cost> floorCosts;
    std::map<QByteArray, QStringList> plans;
};

double msSince(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The screen as the operator sees it, painted once into the image; answers the time it took in ms.
double render(QWidget& window, QImage& image) {
    QElapsedTimer t;
    t.start();
    window.render(&image);
    return msSince(t);
}

ScaleResult runScale(const QString& name, const suitedb::DemoOptions& demo, const Options& options,
                     Engine engine) {
    ScaleResult r;
    r.name = name;
    r.engine = engine;
    r.records = demo.days * demo.headPerDay;
    QElapsedTimer clock;
    clock.start();
    SuiteDbFixture db(demo, engine);
    r.generateS = msSince(clock) / 1000;

    const QString floorName = db.copy(); // taken before the station writes anything

    // The carcasses: badges of the last day, one of each lot in turn, those still waiting first.
    const QDate lastDay = db.scalar(QStringLiteral("SELECT MAX(DATA_ABATE) FROM REGISTRO_ABATE")).toDate();
    std::vector<std::pair<QString, QString>> carcasses; // badge, age code typed
    {
        QSqlQuery q(db.raw());
        q.prepare(QStringLiteral(
            "SELECT CRACHA, ID_ESPECIE FROM (SELECT CRACHA, ID_ESPECIE, ID_LOTE_ABATE, ID_IDADE IS NOT NULL "
            "AS "
            "FEITO, ROW_NUMBER() OVER (PARTITION BY ID_LOTE_ABATE ORDER BY SEQUENCIA_ABATE) AS N FROM "
            "REGISTRO_ABATE WHERE DATA_ABATE = ? AND CRACHA IS NOT NULL) DIA ORDER BY FEITO, N, "
            "ID_LOTE_ABATE"));
        q.addBindValue(lastDay.toString(Qt::ISODate));
        q.exec();
        std::vector<std::pair<QString, QString>> day;
        while (q.next()) // young bulls are judged at class 3 (code 2), the rest at class 4 (code 4)
            day.emplace_back(q.value(0).toString(),
                             q.value(1).toInt() == 3 ? QStringLiteral("2") : QStringLiteral("4"));
        for (size_t i = 0; !day.empty() && carcasses.size() < static_cast<size_t>(options.carcasses); ++i)
            carcasses.push_back(day[i % day.size()]); // a day shorter than N: its carcasses come again
    }

    // On the server, both sessions reach it through a relay that adds the plant's network's round trip.
    std::unique_ptr<DelayRelay> relay;
    const auto reached = [&](const QString& serverName) {
        if (!relay)
            return serverName;
        static const QRegularExpression port(QStringLiteral(":[0-9]+/"));
        return QString(serverName).replace(port, QStringLiteral(":%1/").arg(relay->port()));
    };
    if (engine == Engine::Server) {
        const QRegularExpressionMatch port =
            QRegularExpression(QStringLiteral(":([0-9]+)/")).match(db.serverName());
        relay = std::make_unique<DelayRelay>(port.captured(1).toUShort(),
                                             std::chrono::microseconds(options.delayUs));
    }
    r.delayUs = engine == Engine::Server ? options.delayUs : 0;

    // The station as the module runs it: its session, its work folder with PORT.INI, its reader.
    clock.restart();
    auto station = std::make_unique<StationDriver>(reached(db.serverName()), db.credentials(), 1, engine);
    station->setDataAbate(lastDay);
    if (!waitFor([&] { return station->waiting(); }))
        throw platform::Error(QStringLiteral("The station did not get ready"));
    r.startupMs = msSince(clock);

    // The floor, on the copy, with a session set up as the station's was. Each carcass's statements are
    // replayed right after the station ran them, so that the recording holds one carcass at a time.
    session::TGlobal_Library floorLibrary(
        session::ModuleSettings{driverOf(engine), db.credentials().rolePassword});
    floorLibrary.params().databaseName = reached(floorName);
    floorLibrary.params().userName = db.credentials().user;
    floorLibrary.params().password = db.credentials().password;
    floorLibrary.setParam(QLatin1String(session::kDefaultCompanyParam), QStringLiteral("1"));
    floorLibrary.connect();
    // Not kept in a variable: the station's session must be the last holder of its connection.
    const auto stationDb = [&] { return station->library().DBXConnection(); };
    std::unique_ptr<Floor> floor;
    ServerFloor* serverFloor = nullptr;
    if (engine == Engine::Server) {
        auto made = makeServerFloor(stationDb(), floorLibrary.DBXConnection());
        serverFloor = made.get();
        floor = std::move(made);
    } else {
        floor = makeSqliteFloor(stationDb(), floorLibrary.DBXConnection());
    }
    QWidget& window = station->window();
    QImage screen(window.size() * window.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(window.devicePixelRatio());

    processstats::resetPeak();
    const qint64 statementsBefore = platform::StatementCount::of(stationDb());
    const qint64 roundTripsBefore = platform::StatementCount::roundTripsOf(stationDb());
    for (size_t i = 0; i < carcasses.size(); ++i) {
        const auto stationMs = [&] {
            return msSince(clock) - static_cast<double>(floor->takeRecordingNs()) / 1e6;
        };
        floor->startRecording(Step::Lookup);
        clock.restart();
        const bool found = station->read(carcasses[i].first.toLatin1()) == StationDriver::Read::Found;
        r.lookup.push_back(stationMs());
        floor->stopRecording();
        r.paintLookup.push_back(render(window, screen));

        floor->startRecording(Step::Confirmation);
        clock.restart();
        bool ready = false;
        if (found) {
            station->typeAge(carcasses[i].second);
            ready = station->confirm();
        }
        r.confirmation.push_back(stationMs());
        floor->stopRecording();
        r.paintConfirmation.push_back(render(window, screen));
        if (!ready) {
            if (r.failures++ < 5)
                std::fprintf(stderr, "%s: carcass %zu (badge %s) not done: \"%s\"\n", qPrintable(name), i,
                             qPrintable(carcasses[i].first), qPrintable(station->window().mensagem()));
            pressKey(Qt::Key_Escape);
            waitFor([&] { return station->window().road().RegistroAbate.idRegistroAbate.isNull(); }, 1000);
        }
        r.floorLookup.push_back(floor->replay(Step::Lookup));
        r.floorConfirmation.push_back(floor->replay(Step::Confirmation));
        if (i + 1 == 100 || (i + 1 < 100 && i + 1 == carcasses.size()))
            r.after100 = {processstats::statusKb("VmHWM:"), processstats::statusKb("VmRSS:")};
    }
    r.afterAll = {processstats::statusKb("VmHWM:"), processstats::statusKb("VmRSS:")};
    r.statements = platform::StatementCount::of(stationDb()) - statementsBefore;
    r.roundTrips = platform::StatementCount::roundTripsOf(stationDb()) - roundTripsBefore;
    r.dialogs = static_cast<int>(station->dialogs.messages.size());
    for (const auto& m : station->dialogs.messages.mid(0, 3))
        std::fprintf(stderr, "%s: dialog \"%s\"\n", qPrintable(name), qPrintable(m.text));
    if (serverFloor)
        r.roundTripUs = serverFloor->roundTripUs();
    floor->explain();
    r.recorded = floor->recorded;
    r.stationReuse = floor->stationReuse;
    r.unreadable = floor->unreadable;
    r.floorFailures = floor->failed;
    r.floorCosts = floor->costs;
    r.plans = floor->plans;
    floor.reset(); // before the station's connection closes: the embedded floor traces it
    station.reset();
    floorLibrary.disconnect();
    return r;
}

const char* engineName(Engine engine) {
    return engine == Engine::Server ? "server" : "embedded";
}

// Per carcass step: the floor's time plus the time of painting the step's screen.
std::vector<double> plus(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> sum(std::min(a.size(), b.size()));
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = a[i] + b[i];
    return sum;
}

void print(const ScaleResult& r) {
    const Stats l = statsOf(r.lookup), c = statsOf(r.confirmation);
    const Stats fl = statsOf(r.floorLookup), fc = statsOf(r.floorConfirmation);
    const Stats pl = statsOf(plus(r.floorLookup, r.paintLookup));
    const Stats pc = statsOf(plus(r.floorConfirmation, r.paintConfirmation));
    std::printf("\n== %s, %s: %d records, built in %.1f s; %zu carcasses, start-up %.1f ms%s\n",
                engineName(r.engine), qPrintable(r.name), r.records, r.generateS, r.lookup.size(),
                r.startupMs,
                r.engine == Engine::Server
                    ? qPrintable(QStringLiteral("; round trip +%1 ms").arg(r.delayUs / 1000.0, 0, 'f', 1))
                    : "");
    std::printf("%-24s %12s %12s %12s %12s %10s %10s\n", "ms", "station p50", "station p99", "floor p50",
                "floor p99", "ratio p50", "ratio p99");
    const auto row = [](const char* what, Stats s, Stats f) {
        std::printf("%-24s %12.3f %12.3f %12.3f %12.3f %10.1f %10.1f\n", what, s.median, s.p99, f.median,
                    f.p99, f.median > 0 ? s.median / f.median : 0, f.p99 > 0 ? s.p99 / f.p99 : 0);
    };
    row("lookup", l, fl);
    row("confirmation", c, fc);
    row("lookup, SQL + paint", l, pl);
    row("confirmation, SQL + paint", c, pc);
    std::printf("memory after 100: peak %lld kB, rss %lld kB; after all: peak %lld kB, rss %lld kB (x%.3f)\n",
                r.after100.peakKb, r.after100.rssKb, r.afterAll.peakKb, r.afterAll.rssKb,
                r.after100.peakKb > 0
                    ? static_cast<double>(r.afterAll.peakKb) / static_cast<double>(r.after100.peakKb)
                    : 0.0);
    const double carcasses = static_cast<double>(std::max<size_t>(r.lookup.size(), 1));
    const double perCarcass = static_cast<double>(r.statements) / carcasses;
    std::printf("statements per carcass %.2f (the floor recorded %.2f), the station's round trips %.2f\n",
                perCarcass, static_cast<double>(r.recorded) / carcasses,
                static_cast<double>(r.roundTrips) / carcasses);
    // A session's first lookups against the rest: what a shift's first carcasses cost.
    const auto firstAgainstRest = [](const std::vector<double>& times) {
        constexpr size_t first = 5;
        if (times.size() <= first)
            return std::pair{0.0, 0.0};
        const double slowest = *std::max_element(times.begin(), times.begin() + first);
        return std::pair{slowest, statsOf(std::vector<double>(times.begin() + first, times.end())).median};
    };
    const auto [firstStation, restStation] = firstAgainstRest(r.lookup);
    const auto [firstFloor, restFloor] = firstAgainstRest(r.floorLookup);
    std::printf(
        "first 5 lookups, slowest: station %.3f ms (x%.2f the rest's median), floor %.3f ms (x%.2f)\n",
        firstStation, restStation > 0 ? firstStation / restStation : 0.0, firstFloor,
        restFloor > 0 ? firstFloor / restFloor : 0.0);
    if (r.engine == Engine::Server) {
        // On the server each statement is a round trip: what of the carcass that is, what the server's work,
        // and what the station does on its side besides.
        const double station = l.median + c.median, bare = fl.median + fc.median;
        const double trips = perCarcass * r.roundTripUs / 1000;
        const double paint = statsOf(r.paintLookup).median + statsOf(r.paintConfirmation).median;
        std::printf("per carcass (medians): station %.3f ms = floor %.3f ms (%.2f round trips x %.1f us = "
                    "%.3f ms, the server's work %.3f ms) + the station's own %.3f ms (painting %.3f ms)\n",
                    station, bare, perCarcass, r.roundTripUs, trips, bare - trips, station - bare, paint);
    }
    std::printf(
        "failed carcasses %d, dialogs %d, statements the floor could not replay %d, floor errors %d\n",
        r.failures, r.dialogs, r.unreadable, r.floorFailures);
}

// Per statement, by the large floor's time: runs and time per carcass at both scales, the most earlier
// runs one prepared statement of the station had (0: prepared anew for every run; "-": not known on the
// engine), and the plan's scans.
void printWhereTimeGoes(const ScaleResult& r, const ScaleResult& small) {
    std::vector<std::pair<QByteArray, Floor::Cost>> costs(r.floorCosts.begin(), r.floorCosts.end());
    std::sort(costs.begin(), costs.end(),
              [](const auto& a, const auto& b) { return a.second.ns > b.second.ns; });
    std::printf("\n== %s: statements by large floor time: runs and us per carcass, large (small); station "
                "reuse; plan steps that scan\n",
                engineName(r.engine));
    const double n = static_cast<double>(std::max<size_t>(r.lookup.size(), 1));
    const double ns = static_cast<double>(std::max<size_t>(small.lookup.size(), 1));
    for (const auto& [sql, cost] : costs) {
        const auto plan = r.plans.find(sql);
        const QString scans = plan == r.plans.end() ? QString() : plan->second.join(QStringLiteral("; "));
        const auto runs = r.stationReuse.find(sql);
        const QByteArray reuse = r.stationReuse.empty()         ? QByteArray("-")
                                 : runs == r.stationReuse.end() ? QByteArray("0")
                                                                : QByteArray::number(runs->second);
        const auto smallCost = small.floorCosts.find(sql);
        const double smallUs =
            smallCost == small.floorCosts.end() ? 0.0 : static_cast<double>(smallCost->second.ns) / 1e3 / ns;
        std::printf("%6.2f x %8.1f us (%8.1f)  station reuse %4s  %s\n    %s\n", cost.count / n,
                    static_cast<double>(cost.ns) / 1e3 / n, smallUs, reuse.constData(), qPrintable(scans),
                    sql.simplified().left(160).constData());
    }
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray flag(argv[i]);
        const QByteArray text(argv[i + 1]);
        if (flag == "--engine") {
            o.embedded = text == "embedded" || text == "both";
            o.server = text == "server" || text == "both";
            if (!o.embedded && !o.server)
                return false;
            continue;
        }
        if (flag == "--delay-ms") {
            bool ok = false;
            const double ms = text.toDouble(&ok);
            if (!ok || ms < 0 || ms > 100)
                return false;
            o.delayUs = static_cast<int>(ms * 1000 + 0.5);
            continue;
        }
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || value <= 0)
            return false;
        if (flag == "--days")
            o.days = value;
        else if (flag == "--head")
            o.head = value;
        else if (flag == "--history")
            o.history = value;
        else if (flag == "--carcasses")
            o.carcasses = value;
        else if (flag == "--small-head")
            o.smallRecords = value;
        else if (flag == "--seed")
            o.seed = static_cast<quint32>(value);
        else
            return false;
    }
    return argc % 2 == 1 && o.head <= 9999;
}

// Both scales on one engine, printed; answers whether every carcass went through and the floor replayed
// all the station ran.
bool runEngine(Engine engine, const suitedb::DemoOptions& large, const suitedb::DemoOptions& small,
               const Options& o) {
    const ScaleResult big = runScale(QStringLiteral("large"), large, o, engine);
    const ScaleResult little = runScale(QStringLiteral("small"), small, o, engine);
    print(big);
    print(little);
    const auto scaling = [](const std::vector<double>& a, const std::vector<double>& b) {
        const double sb = statsOf(b).median;
        return sb > 0 ? statsOf(a).median / sb : 0.0;
    };
    std::printf("\n%s: scaling large/small (median): lookup %.2f, confirmation %.2f; floor lookup %.2f, "
                "floor confirmation %.2f\n",
                engineName(engine), scaling(big.lookup, little.lookup),
                scaling(big.confirmation, little.confirmation), scaling(big.floorLookup, little.floorLookup),
                scaling(big.floorConfirmation, little.floorConfirmation));
    printWhereTimeGoes(big, little);
    // On the server the floor sees exactly what the station's connection counts; the embedded trace also
    // sees what SQLite runs inside the suite's routines.
    const auto complete = [engine](const ScaleResult& r) {
        return r.failures == 0 && r.unreadable == 0 && r.floorFailures == 0 &&
               (engine == Engine::Embedded || r.recorded == r.statements);
    };
    return complete(big) && complete(little);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: station-bench [--engine embedded|server|both] [--days N] [--head N<=9999] "
                     "[--history N] [--carcasses N] [--small-head N] [--seed N] [--delay-ms MS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    try {
        suitedb::DemoOptions large;
        large.credentials = SuiteDbFixture::testCredentials();
        large.days = o.days;
        large.headPerDay = o.head;
        large.historyRows = o.history;
        large.seed = o.seed;
        suitedb::DemoOptions small = large;
        small.days = std::max(1, (o.smallRecords + o.head - 1) / o.head);
        small.headPerDay = std::max(1, o.smallRecords / small.days);
        small.historyRows = static_cast<int>(static_cast<double>(o.history) * small.days * small.headPerDay /
                                             (static_cast<double>(o.days) * o.head));

        bool ok = true;
        if (o.embedded)
            ok = runEngine(Engine::Embedded, large, small, o) && ok;
        if (o.server) {
            const PrivateServer server;
            ok = runEngine(Engine::Server, large, small, o) && ok;
        }
        std::printf("\n%s\n", ok ? "ok" : "FAILED: see above");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "station-bench: %s\n", e.what());
        return 1;
    }
}
