// The station's cycle against the bare SQL it must run, on a plant-year database and a small one.
//
// For each scale: a demo suite database is built (and copied, so both sides start from the same rows); the
// real station window, shown and active, reads badges from a pseudo-terminal and takes real key strokes
// for N carcasses of the last slaughter day, while an SQLite trace records every statement it runs with
// its bound values; after each carcass the floor runs the same statements with the same values in the same
// order on the copy, through the SQLite C API with statements prepared once, on a session set up as the
// module's.
//
// Usage: station-bench [--days N] [--head N] [--history N] [--carcasses N] [--small-head N] [--seed N]
// (--small-head is the number of records of the small database).

#include "platform/dialogs.h"
#include "platform/statementcount.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "station/classificacaocronologia.h"
#include "suitedb/sqlite.h"
#include "support/processstats.h"
#include "support/stationdriver.h"
#include "support/suitedbfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Options {
    int days = 250;
    int head = 1500;
    int history = 1000000;
    int carcasses = 2000;
    int smallRecords = 10000;
    quint32 seed = 1;
};

// One statement as the station ran it: its text and the text with the bound values written in.
struct Ran {
    QByteArray sql;
    QByteArray expanded;
};

struct Carcass {
    std::vector<Ran> lookup;
    std::vector<Ran> confirmation;
};

struct Recorder {
    std::vector<Ran>* into = nullptr;
    std::map<QByteArray, int> mostRuns; // per text: the most runs one prepared statement reached
    qint64 ownNs = 0;                   // time spent recording, taken off the station's
};

int trace(unsigned type, void* context, void* p, void* x) {
    auto* recorder = static_cast<Recorder*>(context);
    const char* text = static_cast<const char*>(x);
    if (type != SQLITE_TRACE_STMT || !recorder->into || (text && text[0] == '-' && text[1] == '-'))
        return 0; // triggers' statements run inside their statement
    QElapsedTimer own;
    own.start();
    const auto addOwnTime = qScopeGuard([&] { recorder->ownNs += own.nsecsElapsed(); });
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    char* expanded = sqlite3_expanded_sql(stmt);
    const QByteArray sql(sqlite3_sql(stmt));
    recorder->into->push_back(Ran{sql, expanded ? QByteArray(expanded) : QByteArray()});
    sqlite3_free(expanded);
    int& runs = recorder->mostRuns[sql];
    runs = std::max(runs, sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_RUN, 0));
    return 0;
}

// A bound value read back from the expanded text.
struct Binding {
    QByteArray name; // ":x", "?NNN" or "?" (next number)
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    QByteArray data;
};

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Reads the literal SQLite wrote for a parameter at exp[j]; advances j.
bool readLiteral(const QByteArray& exp, qsizetype& j, Binding& b) {
    if (exp.mid(j, 4) == "NULL") {
        j += 4;
        b.kind = Binding::Null;
        return true;
    }
    if (j < exp.size() && exp[j] == '\'') {
        QByteArray text;
        for (++j; j < exp.size(); ++j) {
            if (exp[j] == '\'') {
                if (j + 1 < exp.size() && exp[j + 1] == '\'') {
                    text += '\'';
                    ++j;
                    continue;
                }
                ++j;
                b.kind = Binding::Text;
                b.data = text;
                return true;
            }
            text += exp[j];
        }
        return false;
    }
    if (exp.mid(j, 2) == "x'") {
        const qsizetype end = exp.indexOf('\'', j + 2);
        if (end < 0)
            return false;
        b.kind = Binding::Blob;
        b.data = QByteArray::fromHex(exp.mid(j + 2, end - j - 2));
        j = end + 1;
        return true;
    }
    const qsizetype start = j;
    bool real = false;
    while (j < exp.size() && (std::isdigit(static_cast<unsigned char>(exp[j])) || exp[j] == '-' ||
                              exp[j] == '+' || exp[j] == '.' || exp[j] == 'e' || exp[j] == 'E')) {
        real = real || exp[j] == '.' || exp[j] == 'e' || exp[j] == 'E';
        ++j;
    }
    if (j == start)
        return false;
    b.kind = real ? Binding::Real : Binding::Integer;
    b.data = exp.mid(start, j - start);
    return true;
}

// Walks the statement's text and its expanded text together; every parameter of the first is a literal
// in the second, the rest is the same.
bool bindingsOf(const Ran& ran, std::vector<Binding>& out) {
    const QByteArray& s = ran.sql;
    const QByteArray& e = ran.expanded;
    qsizetype i = 0, j = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            qsizetype end = i + 1;
            while (end < s.size() && s[end] != close)
                ++end;
            const qsizetype n = end + 1 - i;
            if (e.mid(j, n) != s.mid(i, n))
                return false;
            i += n;
            j += n;
        } else if (c == '?' ||
                   ((c == ':' || c == '@' || c == '$') && i + 1 < s.size() && isNameChar(s[i + 1]))) {
            qsizetype end = i + 1;
            while (end < s.size() && isNameChar(s[end]))
                ++end;
            Binding b;
            b.name = s.mid(i, end - i);
            if (!readLiteral(e, j, b))
                return false;
            out.push_back(b);
            i = end;
        } else {
            if (j >= e.size() || e[j] != c)
                return false;
            ++i;
            ++j;
        }
    }
    return j == e.size();
}

// The floor: statements prepared once per text, bound by name or number, stepped to the end.
class Floor {
public:
    explicit Floor(sqlite3* db) : db_(db) {}
    ~Floor() {
        for (auto& [sql, stmt] : prepared_)
            sqlite3_finalize(stmt);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    void run(const Ran& ran) {
        std::vector<Binding> bindings;
        if (ran.expanded.isEmpty() || !bindingsOf(ran, bindings)) {
            ++unreadable;
            return;
        }
        sqlite3_stmt*& stmt = prepared_[ran.sql];
        if (!stmt && sqlite3_prepare_v2(db_, ran.sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            report(ran.sql);
            return;
        }
        QElapsedTimer t;
        t.start();
        int next = 0;
        for (const Binding& b : bindings) {
            int index = 0;
            if (b.name == "?")
                index = ++next;
            else
                index = sqlite3_bind_parameter_index(stmt, b.name.constData());
            next = std::max(next, index);
            switch (b.kind) {
            case Binding::Null:
                sqlite3_bind_null(stmt, index);
                break;
            case Binding::Integer:
                sqlite3_bind_int64(stmt, index, b.data.toLongLong());
                break;
            case Binding::Real:
                sqlite3_bind_double(stmt, index, b.data.toDouble());
                break;
            case Binding::Text:
                sqlite3_bind_text(stmt, index, b.data.constData(), static_cast<int>(b.data.size()),
                                  SQLITE_TRANSIENT);
                break;
            case Binding::Blob:
                sqlite3_bind_blob(stmt, index, b.data.constData(), static_cast<int>(b.data.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            readRow(stmt);
        if (rc != SQLITE_DONE)
            report(ran.sql);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        Cost& cost = costs[ran.sql];
        cost.ns += t.nsecsElapsed();
        ++cost.count;
    }

    // Every value of the row read as its own type, as the station must to show or use it.
    void readRow(sqlite3_stmt* stmt) {
        for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sink_ += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                sink_ += static_cast<qint64>(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                sink_ += qsizetype{sqlite3_column_bytes(stmt, c)} + *sqlite3_column_text(stmt, c);
                break;
            case SQLITE_BLOB:
                sink_ += sqlite3_column_bytes(stmt, c);
                break;
            default:
                break;
            }
        }
    }

    struct Cost {
        qint64 ns = 0;
        int count = 0;
    };
    std::map<QByteArray, Cost> costs;
    int unreadable = 0;
    int failed = 0;

private:
    void report(const QByteArray& sql) {
        if (failed++ < 5)
            std::fprintf(stderr, "floor: %s in %s\n", sqlite3_errmsg(db_), sql.constData());
    }
    sqlite3* db_;
    std::map<QByteArray, sqlite3_stmt*> prepared_;
    qint64 sink_ = 0;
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
    int records = 0;
    double generateS = 0;
    double startupMs = 0;
    std::vector<double> lookup, confirmation, floorLookup, floorConfirmation;
    Memory after100, afterAll;
    int failures = 0;
    int dialogs = 0;
    int unreadable = 0;
    int floorFailures = 0;
    qint64 statements = 0; // sent by the station's connection over all carcasses
    std::map<QByteArray, int> mostRuns;
    std::map<QByteArray, Floor::Cost> floorCosts;
    std::map<QByteArray, QStringList> plans;
};

double msSince(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

ScaleResult runScale(const QString& name, const suitedb::DemoOptions& demo, const Options& options) {
    ScaleResult r;
    r.name = name;
    r.records = demo.days * demo.headPerDay;
    QElapsedTimer clock;
    clock.start();
    SuiteDbFixture db(demo);
    r.generateS = msSince(clock) / 1000;

    // The floor's copy, taken before the station writes anything.
    QTemporaryDir floorDir;
    const QString floorPath = floorDir.filePath(QStringLiteral("floor.db"));
    db.exec(QStringLiteral("PRAGMA TULKO_PEC.wal_checkpoint(TRUNCATE)"));
    if (!QFile::copy(db.path(), floorPath))
        throw platform::Error(QStringLiteral("Cannot copy the database"));

    // The carcasses: badges of the last day, one of each lot in turn, those still waiting first.
    const QString lastDay =
        db.scalar(QStringLiteral("SELECT MAX(DATA_ABATE) FROM REGISTRO_ABATE")).toString();
    std::vector<std::pair<QString, QString>> carcasses; // badge, age code typed
    {
        QSqlQuery q(db.raw());
        q.prepare(QStringLiteral(
            "SELECT CRACHA, ID_ESPECIE FROM (SELECT CRACHA, ID_ESPECIE, ID_LOTE_ABATE, ID_IDADE IS NOT NULL "
            "AS "
            "FEITO, ROW_NUMBER() OVER (PARTITION BY ID_LOTE_ABATE ORDER BY SEQUENCIA_ABATE) AS N FROM "
            "REGISTRO_ABATE WHERE DATA_ABATE = ? AND CRACHA IS NOT NULL) ORDER BY FEITO, N, ID_LOTE_ABATE"));
        q.addBindValue(lastDay);
        q.exec();
        std::vector<std::pair<QString, QString>> day;
        while (q.next()) // young bulls are judged at class 3 (code 2), the rest at class 4 (code 4)
            day.emplace_back(q.value(0).toString(),
                             q.value(1).toInt() == 3 ? QStringLiteral("2") : QStringLiteral("4"));
        for (size_t i = 0; !day.empty() && carcasses.size() < static_cast<size_t>(options.carcasses); ++i)
            carcasses.push_back(day[i % day.size()]); // a day shorter than N: its carcasses come again
    }

    // The station as the module runs it: its session, its work folder with PORT.INI, its reader.
    clock.restart();
    auto station = std::make_unique<StationDriver>(db.path(), db.credentials());
    station->setDataAbate(QDate::fromString(lastDay, Qt::ISODate));
    if (!waitFor([&] { return station->waiting(); }))
        throw platform::Error(QStringLiteral("The station did not get ready"));
    r.startupMs = msSince(clock);

    // The floor, on the copy, with a session set up as the station's was. Each carcass's statements are
    // replayed right after the station ran them, so that the recording holds one carcass at a time.
    session::TGlobal_Library floorLibrary(
        session::ModuleSettings{QStringLiteral("QSQLITE"), db.credentials().rolePassword});
    floorLibrary.params().databaseName = floorPath;
    floorLibrary.params().userName = db.credentials().user;
    floorLibrary.params().password = db.credentials().password;
    floorLibrary.setParam(QLatin1String(session::kDefaultCompanyParam), QStringLiteral("1"));
    floorLibrary.connect();
    sqlite3* floorDb = suitedb::sqlite::handleOf(floorLibrary.DBXConnection().driver()->handle());
    auto floor = std::make_unique<Floor>(floorDb);
    const auto replay = [&](std::vector<Ran>& statements, std::vector<double>& times) {
        QElapsedTimer t;
        t.start();
        for (const Ran& s : statements)
            floor->run(s);
        times.push_back(msSince(t));
        statements.clear();
    };

    Recorder recorder;
    sqlite3* stationDb = suitedb::sqlite::handleOf(station->library().DBXConnection().driver()->handle());
    sqlite3_trace_v2(stationDb, SQLITE_TRACE_STMT, trace, &recorder);
    Carcass ran;

    processstats::resetPeak();
    const qint64 statementsBefore = platform::StatementCount::of(station->library().DBXConnection());
    for (size_t i = 0; i < carcasses.size(); ++i) {
        const auto stationMs = [&] { return msSince(clock) - static_cast<double>(recorder.ownNs) / 1e6; };
        recorder.into = &ran.lookup;
        recorder.ownNs = 0;
        clock.restart();
        const bool found = station->read(carcasses[i].first.toLatin1()) == StationDriver::Read::Found;
        r.lookup.push_back(stationMs());

        recorder.into = &ran.confirmation;
        recorder.ownNs = 0;
        clock.restart();
        bool ready = false;
        if (found) {
            station->typeAge(carcasses[i].second);
            ready = station->confirm();
        }
        r.confirmation.push_back(stationMs());
        recorder.into = nullptr;
        if (!ready) {
            if (r.failures++ < 5)
                std::fprintf(stderr, "%s: carcass %zu (badge %s) not done: \"%s\"\n", qPrintable(name), i,
                             qPrintable(carcasses[i].first), qPrintable(station->window().mensagem()));
            pressKey(Qt::Key_Escape);
            waitFor([&] { return station->window().RegistroAbate.idRegistroAbate.isNull(); }, 1000);
        }
        replay(ran.lookup, r.floorLookup);
        replay(ran.confirmation, r.floorConfirmation);
        if (i + 1 == 100 || (i + 1 < 100 && i + 1 == carcasses.size()))
            r.after100 = {processstats::statusKb("VmHWM:"), processstats::statusKb("VmRSS:")};
    }
    r.afterAll = {processstats::statusKb("VmHWM:"), processstats::statusKb("VmRSS:")};
    r.statements = platform::StatementCount::of(station->library().DBXConnection()) - statementsBefore;
    sqlite3_trace_v2(stationDb, 0, nullptr, nullptr);
    r.dialogs = static_cast<int>(station->dialogs.messages.size());
    for (const auto& m : station->dialogs.messages.mid(0, 3))
        std::fprintf(stderr, "%s: dialog \"%s\"\n", qPrintable(name), qPrintable(m.text));
    r.mostRuns = recorder.mostRuns;
    station.reset();

    r.unreadable = floor->unreadable;
    r.floorFailures = floor->failed;
    r.floorCosts = floor->costs;
    floor.reset();
    for (const auto& [sql, cost] : r.floorCosts) {
        sqlite3_stmt* plan = nullptr;
        if (sqlite3_prepare_v2(floorDb, ("EXPLAIN QUERY PLAN " + sql).constData(), -1, &plan, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(plan) == SQLITE_ROW)
                r.plans[sql] << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        }
        sqlite3_finalize(plan);
    }
    floorLibrary.disconnect();
    return r;
}

void print(const ScaleResult& r) {
    const Stats l = statsOf(r.lookup), c = statsOf(r.confirmation);
    const Stats fl = statsOf(r.floorLookup), fc = statsOf(r.floorConfirmation);
    std::printf("\n== %s: %d records, built in %.1f s; %zu carcasses, start-up %.1f ms\n", qPrintable(r.name),
                r.records, r.generateS, r.lookup.size(), r.startupMs);
    std::printf("%-14s %12s %12s %12s %12s %10s %10s\n", "ms", "station p50", "station p99", "floor p50",
                "floor p99", "ratio p50", "ratio p99");
    const auto row = [](const char* what, Stats s, Stats f) {
        std::printf("%-14s %12.3f %12.3f %12.3f %12.3f %10.1f %10.1f\n", what, s.median, s.p99, f.median,
                    f.p99, f.median > 0 ? s.median / f.median : 0, f.p99 > 0 ? s.p99 / f.p99 : 0);
    };
    row("lookup", l, fl);
    row("confirmation", c, fc);
    std::printf("memory after 100: peak %lld kB, rss %lld kB; after all: peak %lld kB, rss %lld kB (x%.3f)\n",
                r.after100.peakKb, r.after100.rssKb, r.afterAll.peakKb, r.afterAll.rssKb,
                r.after100.peakKb > 0
                    ? static_cast<double>(r.afterAll.peakKb) / static_cast<double>(r.after100.peakKb)
                    : 0.0);
    std::printf("statements per carcass %.2f\n",
                static_cast<double>(r.statements) /
                    static_cast<double>(std::max<size_t>(r.lookup.size(), 1)));
    std::printf(
        "failed carcasses %d, dialogs %d, statements the floor could not replay %d, floor errors %d\n",
        r.failures, r.dialogs, r.unreadable, r.floorFailures);
}

// Per statement, by the large floor's time: runs and time per carcass at both scales, the most earlier
// runs one prepared statement of the station had (0: prepared anew for every run), and the plan's scans.
void printWhereTimeGoes(const ScaleResult& r, const ScaleResult& small) {
    std::vector<std::pair<QByteArray, Floor::Cost>> costs(r.floorCosts.begin(), r.floorCosts.end());
    std::sort(costs.begin(), costs.end(),
              [](const auto& a, const auto& b) { return a.second.ns > b.second.ns; });
    std::printf("\n== statements by large floor time: runs and us per carcass, large (small); station "
                "reuse; plan steps that scan\n");
    const double n = static_cast<double>(std::max<size_t>(r.lookup.size(), 1));
    const double ns = static_cast<double>(std::max<size_t>(small.lookup.size(), 1));
    for (const auto& [sql, cost] : costs) {
        QStringList scans;
        const auto plan = r.plans.find(sql);
        for (const QString& step : plan == r.plans.end() ? QStringList() : plan->second)
            if (step.startsWith(QStringLiteral("SCAN")))
                scans << step;
        const auto runs = r.mostRuns.find(sql);
        const auto smallCost = small.floorCosts.find(sql);
        const double smallUs =
            smallCost == small.floorCosts.end() ? 0.0 : static_cast<double>(smallCost->second.ns) / 1e3 / ns;
        std::printf("%6.2f x %8.1f us (%8.1f)  station reuse %4d  %s\n    %s\n", cost.count / n,
                    static_cast<double>(cost.ns) / 1e3 / n, smallUs,
                    runs == r.mostRuns.end() ? 0 : runs->second,
                    scans.isEmpty() ? "" : qPrintable(scans.join(QStringLiteral("; "))),
                    sql.simplified().left(160).constData());
    }
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray flag(argv[i]);
        bool ok = false;
        const int value = QByteArray(argv[i + 1]).toInt(&ok);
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

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: station-bench [--days N] [--head N<=9999] [--history N] [--carcasses N] "
                             "[--small-head N] [--seed N]\n");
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

        const ScaleResult big = runScale(QStringLiteral("large"), large, o);
        const ScaleResult little = runScale(QStringLiteral("small"), small, o);
        print(big);
        print(little);
        const auto scaling = [](const std::vector<double>& a, const std::vector<double>& b) {
            const double sb = statsOf(b).median;
            return sb > 0 ? statsOf(a).median / sb : 0.0;
        };
        std::printf("\nscaling large/small (median): lookup %.2f, confirmation %.2f; floor lookup %.2f, "
                    "floor confirmation %.2f\n",
                    scaling(big.lookup, little.lookup), scaling(big.confirmation, little.confirmation),
                    scaling(big.floorLookup, little.floorLookup),
                    scaling(big.floorConfirmation, little.floorConfirmation));
        printWhereTimeGoes(big, little);
        const bool ok = big.failures == 0 && little.failures == 0 && big.unreadable == 0 &&
                        little.unreadable == 0 && big.floorFailures == 0 && little.floorFailures == 0;
        std::printf("\n%s\n", ok ? "ok" : "FAILED: see above");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "station-bench: %s\n", e.what());
        return 1;
    }
}
