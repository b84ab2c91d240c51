// The supervisor's report of one day of a plant-year database, on the embedded engine and on the server
// engine: how long the program takes from start to files written, how long its figures and its page take
// inside, and whether each statement's plan reaches the day's records through indexes only.
//
// For each engine a demo suite database is built (250 days of 1,500 head and 1,000,000 anomaly history rows
// by default), then, for the last day (a third classified) and for a day in the middle of the year (all
// classified):
// - the program: cronologia-report run as a supervisor runs it (login, role, company, figures, charts, PDF
//   and PNGs written), `--runs` times, median and slowest;
// - inside: each statement on a session set up as the module's, and the page (charts, PNGs and PDF made in
//   memory), median of the runs;
// - plans: each statement's plan as its session runs it (the server's generic plan, prepared and executed
//   with the day's values), with every step that reads a table whole; a whole read of a table that grows
//   with the year (records, history, lots, purchase orders) fails the run.
//
// Usage: report-bench [--engine embedded|server|both] [--days N] [--head N] [--history N] [--runs N]
// [--seed N]. The server engine runs on the server CRONOLOGIA_TEST_SERVER names, or on one the benchmark
// starts and stops.

#include "privateserver.h"

#include "platform/error.h"
#include "platform/query.h"
#include "platform/sqlparameters.h"
#include "report/figures.h"
#include "report/page.h"
#include "report/statements.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Options {
    bool embedded = true;
    bool server = true;
    int days = 250;
    int head = 1500;
    int history = 1000000;
    int runs = 5;
    quint32 seed = 1;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        auto number = [&](int& into) {
            if (!hasValue)
                return false;
            bool ok = false;
            into = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            return ok && into >= 0;
        };
        if (std::strcmp(argv[i], "--engine") == 0 && hasValue) {
            const QString e = QString::fromLocal8Bit(argv[++i]);
            o.embedded = e != QLatin1String("server");
            o.server = e != QLatin1String("embedded");
            if (e != QLatin1String("embedded") && e != QLatin1String("server") && e != QLatin1String("both"))
                return false;
        } else if (std::strcmp(argv[i], "--days") == 0) {
            if (!number(o.days) || o.days < 1)
                return false;
        } else if (std::strcmp(argv[i], "--head") == 0) {
            if (!number(o.head) || o.head < 1)
                return false;
        } else if (std::strcmp(argv[i], "--history") == 0) {
            if (!number(o.history))
                return false;
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            if (!number(o.runs) || o.runs < 1)
                return false;
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            int seed = 0;
            if (!number(seed))
                return false;
            o.seed = static_cast<quint32>(seed);
        } else {
            return false;
        }
    }
    return true;
}

struct Stats {
    double median = 0;
    double slowest = 0;
};

Stats statsOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

double msSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QVariant valueOf(const QString& name, qint64 company, const QDate& day, bool sqlite) {
    if (name == QLatin1String("CODIGO_EMPRESA"))
        return company;
    return sqlite ? QVariant(day.toString(Qt::ISODate)) : QVariant(day);
}

// The steps of a statement's plan, as the session runs it.
QStringList planOf(const platform::Statement& statement, const QSqlDatabase& session, Engine engine,
                   const QDate& day) {
    const bool sqlite = engine == Engine::Embedded;
    const platform::PositionalSql sql = platform::toPositional(
        statement.text(sqlite ? platform::Dialect::SQLite : platform::Dialect::PostgreSQL));
    QSqlQuery plan(session);
    QStringList steps;
    if (sqlite) {
        if (!plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.text))
            return {plan.lastError().text()};
        for (int i = 0; i < sql.occurrences.size(); ++i)
            plan.bindValue(i, valueOf(sql.occurrences[i], 1, day, true));
        if (!plan.exec())
            return {plan.lastError().text()};
        while (plan.next())
            steps << plan.value(3).toString();
        return steps;
    }
    // The driver prepares with the markers numbered and runs the generic plan (the session forces it).
    QString numbered;
    int occurrence = 0;
    for (const QChar c : sql.text)
        numbered += c == u'?'
                        ? QStringLiteral("$%1").arg(sql.names.indexOf(sql.occurrences[occurrence++]) + 1)
                        : QString(c);
    if (!plan.exec(QStringLiteral("PREPARE consulta AS ") + numbered))
        return {plan.lastError().text()};
    QStringList values;
    for (const QString& name : sql.names) {
        const QVariant value = valueOf(name, 1, day, false);
        values << (value.typeId() == QMetaType::QDate ? u'\'' + day.toString(Qt::ISODate) + u'\''
                                                      : value.toString());
    }
    if (!plan.exec(QStringLiteral("EXPLAIN EXECUTE consulta(%1)").arg(values.join(u','))))
        return {plan.lastError().text()};
    while (plan.next())
        steps << plan.value(0).toString();
    plan.exec(QStringLiteral("DEALLOCATE consulta"));
    return steps;
}

// The steps that read a table whole, and whether one of them reads a table that grows with the year.
QStringList wholeReads(const QStringList& steps, Engine engine, bool& growing) {
    // The statements' aliases of the records, the history, the lots and the purchase orders.
    static const QStringList growingAliases{QStringLiteral("RA"), QStringLiteral("H"), QStringLiteral("L"),
                                            QStringLiteral("OC")};
    static const QStringList growingTables{QStringLiteral("registro_abate"),
                                           QStringLiteral("historico_anomalia"), QStringLiteral("lote_abate"),
                                           QStringLiteral("ordem_compra_gado")};
    QStringList reads;
    for (const QString& step : steps) {
        if (engine == Engine::Embedded) {
            if (!step.startsWith(QLatin1String("SCAN ")))
                continue;
            reads << step;
            const QString alias = step.section(u' ', 1, 1);
            growing = growing || growingAliases.contains(alias);
        } else {
            if (!step.contains(QLatin1String("Seq Scan on ")))
                continue;
            const QString read =
                step.section(QStringLiteral("Seq Scan on "), 1).section(QStringLiteral("  ("), 0, 0);
            reads << read;
            const QString table = read.section(u' ', 0, 0);
            growing = growing || growingTables.contains(table.toLower());
        }
    }
    return reads;
}

// The indexes (and primary keys) the plan's steps search.
QStringList indexesUsed(const QStringList& steps) {
    static const QRegularExpression index(
        QStringLiteral("(?:USING (?:COVERING )?INDEX|Index (?:Only )?Scan using|Bitmap Index Scan on) (\\w+)|"
                       "(USING INTEGER PRIMARY KEY)"));
    QStringList names;
    for (const QString& step : steps) {
        const QRegularExpressionMatch m = index.match(step);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1).isEmpty() ? QStringLiteral("rowid") : m.captured(1).toLower();
        if (!names.contains(name))
            names << name;
    }
    return names;
}

struct ProgramRun {
    double ms = 0;
    bool ok = false;
    QString err;
};

ProgramRun runProgram(const SuiteDbFixture& db, const ModuleSettingsFile& settings, const QDate& day,
                      const QString& out) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CRONOLOGIA_CONFIG"), settings.path());
    env.insert(QStringLiteral("CRONOLOGIA_PASSWORD"), db.credentials().password);
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(CRONOLOGIA_REPORT),
                  {QStringLiteral("--database"), db.serverName(), QStringLiteral("--user"),
                   db.credentials().user, QStringLiteral("--company"), QStringLiteral("1"),
                   QStringLiteral("--date"), day.toString(Qt::ISODate), QStringLiteral("--out"), out});
    const bool finished = process.waitForFinished(300000);
    ProgramRun run;
    run.ms = msSince(timer);
    run.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

// Below a plant's scale the server rightly reads tables of a page or two whole: plans are judged only at it.
constexpr int kPlantScale = 100000;

bool measureDay(const char* what, const QDate& day, SuiteDbFixture& db, const QSqlDatabase& session,
                const QSqlDatabase& planner, bool judgePlans, const ModuleSettingsFile& settings,
                const Options& o) {
    bool ok = true;
    const report::Figures figures = report::loadFigures(session, 1, day, day);
    std::printf("\n  %s %s: %d carcasses, %d classified, %d disqualified, %lld lots\n", what,
                qPrintable(day.toString(Qt::ISODate)), figures.carcasses, figures.classified,
                figures.disqualified, static_cast<long long>(figures.lots.size()));

    QTemporaryDir out;
    std::vector<double> program;
    for (int i = 0; i < o.runs; ++i) {
        const ProgramRun run = runProgram(db, settings, day, out.filePath(QStringLiteral("relatorio.pdf")));
        if (!run.ok) {
            std::printf("    the program failed: %s\n", qPrintable(run.err));
            return false;
        }
        program.push_back(run.ms);
    }
    const Stats whole = statsOf(program);
    const bool inTime = whole.slowest < 2000;
    ok = ok && inTime;
    std::printf("    program, start to files written: median %.0f ms, slowest %.0f ms (goal < 2000 ms: %s)\n",
                whole.median, whole.slowest, inTime ? "met" : "NOT MET");

    for (const platform::Statement* statement : report::statements::all()) {
        std::vector<double> ms;
        int rows = 0;
        for (int i = 0; i < o.runs; ++i) {
            platform::Query q(session);
            q.setStatement(*statement);
            q.setParam(QStringLiteral("CODIGO_EMPRESA"), platform::ParamType::Decimal, 1);
            q.setParam(QStringLiteral("DATA_INICIAL"), platform::ParamType::Date, day);
            q.setParam(QStringLiteral("DATA_FINAL"), platform::ParamType::Date, day);
            QElapsedTimer timer;
            timer.start();
            q.open();
            ms.push_back(msSince(timer));
            rows = q.recordCount();
        }
        const Stats s = statsOf(ms);
        bool growing = false;
        const QStringList plan = planOf(*statement, planner, db.engine(), day);
        const QStringList reads = wholeReads(plan, db.engine(), growing);
        growing = growing && judgePlans;
        ok = ok && !growing;
        std::printf(
            "    %-28s %6.1f ms (slowest %6.1f), %5d rows\n      indexes: %s\n      read whole: %s%s\n",
            statement->name(), s.median, s.slowest, rows,
            qPrintable(indexesUsed(plan).join(QStringLiteral(", "))),
            reads.isEmpty() ? "none" : qPrintable(reads.join(QStringLiteral(", "))),
            growing ? "  <- GROWS WITH THE YEAR" : "");
    }

    std::vector<double> page;
    for (int i = 0; i < o.runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const report::ReportFiles files = report::makeReport(figures, QDateTime::currentDateTime());
        page.push_back(msSince(timer));
    }
    const Stats p = statsOf(page);
    std::printf("    page (6 charts, their PNGs and the PDF, in memory): median %.0f ms, slowest %.0f ms\n",
                p.median, p.slowest);
    return ok;
}

bool runEngine(Engine engine, const suitedb::DemoOptions& demo, const Options& o) {
    const char* name = engine == Engine::Embedded ? "embedded" : "server";
    QElapsedTimer build;
    build.start();
    SuiteDbFixture db(demo, engine);
    std::printf("\n%s: %d records, %d history rows, built in %.1f s\n", name, demo.days * demo.headPerDay,
                demo.historyRows, msSince(build) / 1000);
    const ModuleSettingsFile settings(ModuleSettingsFile::iniFor(db));
    const QSqlDatabase session = db.openSession(1);
    // Plans are asked on a session of their own, whose prepared statements are the benchmark's.
    const QSqlDatabase planner = db.openSession(1);
    const bool judgePlans = demo.days * demo.headPerDay >= kPlantScale;
    if (!judgePlans)
        std::printf("  (plans are not judged below %d records)\n", kPlantScale);
    const QDate last = QDate::currentDate();
    bool ok = measureDay("last day", last, db, session, planner, judgePlans, settings, o);
    if (demo.days > 2)
        ok = measureDay("middle day", last.addDays(-demo.days / 2), db, session, planner, judgePlans,
                        settings, o) &&
             ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: report-bench [--engine embedded|server|both] [--days N] [--head N<=9999] "
                     "[--history N] [--runs N] [--seed N]\n");
        return 2;
    }
    QApplication app(argc, argv);
    try {
        suitedb::DemoOptions demo;
        demo.credentials = SuiteDbFixture::testCredentials();
        demo.days = o.days;
        demo.headPerDay = o.head;
        demo.historyRows = o.history;
        demo.seed = o.seed;
        bool ok = true;
        if (o.embedded)
            ok = runEngine(Engine::Embedded, demo, o) && ok;
        if (o.server) {
            const PrivateServer server;
            ok = runEngine(Engine::Server, demo, o) && ok;
        }
        std::printf("\n%s\n", ok ? "ok" : "FAILED: see above");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "report-bench: %s\n", e.what());
        return 1;
    }
}
