// suitedb-tool: creates suite databases, embedded or on a PostgreSQL server, fills demo ones, and sets their
// server clock apart.

#include "platform/error.h"
#include "serverdatabase.h"
#include "suitedb/demo.h"
#include "suitedb/routines.h"
#include "suitedb/schema.h"
#include "suitedb/server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <limits>
#include <optional>

namespace {

// Printed to the standard output for --help and to the standard error after a usage error; the
// parser's own help text is not used, so a new command or option has to be described here too.
const char kUsage[] = R"(Usage:
  suitedb-tool create DATABASE
  suitedb-tool demo DATABASE [--days N] [--head N] [--history N] [--date YYYY-MM-DD] [--seed N] [--company N]
  suitedb-tool set-clock DATABASE --offset SECONDS
  suitedb-tool today DATABASE

DATABASE is either
  PATH                                        the embedded database: a file
  --server [HOST][:PORT]/NAME [--socket DIR]  a database NAME on a PostgreSQL server (with orafce): over TCP
                                              to HOST (default localhost) and PORT (default PGPORT or 5432), or
                                              through the Unix socket folder DIR (then without HOST)

create     creates a new, empty suite database (the folder must exist; an existing file, or an existing
           database on the server, is refused).
demo       creates a new suite database filled with a demo plant: N slaughter days (default 1) of N head
           (default 600), history rows (default 150); --date is the first slaughter day (default: the
           last day is today); --company the company of the purchase orders (default 1).
set-clock  makes the database server's clock run SECONDS ahead of the local clock (negative: behind).
today      moves a demo made on an earlier day to today: its last slaughter day becomes today, its animals
           keep their ages (the DIA birth dates move with it) and its classifications their time.

create and demo take the first login and the role password from the environment:
  SUITEDB_USER, SUITEDB_PASSWORD, SUITEDB_ROLE_PASSWORD
On a server the tool works as an administrator (a superuser, or a role that may create databases and
roles), named as for any PostgreSQL client: PGUSER and PGPASSWORD (or ~/.pgpass); the login of SUITEDB_USER
becomes a server role of that name in upper case, which takes the role tulko_user only with its password.
)";

// A mistake in how the tool was called. main() answers it with the usage text and status 2, where
// other errors get status 1 and their message alone.
class UsageError : public platform::Error {
public:
    using Error::Error;
};

// Made at the first call and shared from then on. The stream buffers: Qt::endl flushes a message
// at once, and the usage text goes out when the stream is destroyed at exit.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Collects the names of all missing variables before it throws, so one run tells the user
// everything to set. An empty variable counts as missing.
suitedb::Credentials credentialsFromEnvironment() {
    QStringList missing;
    auto read = [&missing](const char* name) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty())
            missing << QLatin1String(name);
        return value;
    };
    // Braces evaluate their elements from left to right, so the missing names are listed in this
    // order.
    suitedb::Credentials credentials{read("SUITEDB_USER"), read("SUITEDB_PASSWORD"),
                                     read("SUITEDB_ROLE_PASSWORD")};
    if (!missing.isEmpty())
        throw UsageError(
            QStringLiteral("Set the environment variable(s) %1").arg(missing.join(QStringLiteral(", "))));
    return credentials;
}

// Answers the fallback when the option is absent; a value that is not wholly a number, such as
// "12x", is an error and does not fall back.
qint64 number(const QCommandLineParser& parser, const QString& option, qint64 fallback) {
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    if (!ok)
        throw UsageError(
            QStringLiteral("--%1 needs a whole number, not \"%2\"").arg(option, parser.value(option)));
    return value;
}

// Checks the range before the cast, which would otherwise change the value silently: 3000000000
// fits qint64 but is above the int limit of 2147483647.
int toInt(qint64 value, const QString& option) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw UsageError(QStringLiteral("--%1 is out of range").arg(option));
    return static_cast<int>(value);
}

// The parser knows one set of options for all commands, so each command names those it does not
// take; otherwise they would be ignored without a word.
void refuseOptions(const QCommandLineParser& parser, const QString& command, const QStringList& options) {
    for (const QString& option : options) {
        if (parser.isSet(option))
            throw UsageError(QStringLiteral("%1 takes no --%2").arg(command, option));
    }
}

// The options that demo alone takes; the other commands refuse this list. A new demo option has to
// be added here as well as in main().
const QStringList kDemoOptions{"days", "head", "history", "date", "seed", "company"};

// Where the command works: a file, or a database on a server.
struct Target {
    // Empty when server is set.
    QString path;
    std::optional<ServerAddress> server;

    QString shown() const { return server ? server->shown() : path; }
};

// With --server the command is the sole positional argument; without it the path comes second. So
// "create a.db --server /b" is refused, as it names two targets.
Target targetOf(const QCommandLineParser& parser, const QStringList& arguments) {
    if (parser.isSet("server")) {
        if (arguments.size() != 1)
            throw UsageError(QStringLiteral("Give a command and either a path or --server, not both"));
        try {
            return {QString(), ServerAddress::parse(parser.value("server"), parser.value("socket"))};
        } catch (const platform::Error& e) {
            // Turned into a UsageError, so that a malformed address gets the usage text and status
            // 2.
            throw UsageError(e.message());
        }
    }
    if (parser.isSet("socket"))
        throw UsageError(QStringLiteral("--socket goes with --server"));
    if (arguments.size() != 2)
        throw UsageError(QStringLiteral("Give a command and a path (or --server)"));
    return {arguments[1], std::nullopt};
}

void run(const QCommandLineParser& parser) {
    const QStringList arguments = parser.positionalArguments();
    // Checked first, since the command is read from arguments[0] below.
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("Give a command and a path (or --server)"));
    const QString& command = arguments[0];
    const Target target = targetOf(parser, arguments);
    const QString& path = target.path;

    if (command == QLatin1String("create")) {
        refuseOptions(parser, command, kDemoOptions + QStringList{"offset"});
        // Read before the creation starts: a missing variable stops the command with nothing
        // created.
        const suitedb::Credentials credentials = credentialsFromEnvironment();
        if (target.server)
            createOnServer(*target.server,
                           [&](QSqlDatabase db) { suitedb::server::create(db, credentials); });
        else
            suitedb::create(path, credentials);
        out() << "Created the suite database " << target.shown() << Qt::endl;
    } else if (command == QLatin1String("demo")) {
        refuseOptions(parser, command, {"offset"});
        suitedb::DemoOptions options;
        // The defaults are those DemoOptions starts with; number() hands them back when the option
        // is absent.
        options.days = toInt(number(parser, "days", options.days), "days");
        options.headPerDay = toInt(number(parser, "head", options.headPerDay), "head");
        options.historyRows = toInt(number(parser, "history", options.historyRows), "history");
        const qint64 seed = number(parser, "seed", options.seed);
        // Tested as qint64, before the cast: the accepted range is 0 to 4294967295, and -1 would
        // otherwise turn into 4294967295.
        if (seed < 0 || seed > std::numeric_limits<quint32>::max())
            throw UsageError(QStringLiteral("--seed is out of range"));
        options.seed = static_cast<quint32>(seed);
        options.company = number(parser, "company", options.company);
        if (parser.isSet("date")) {
            options.firstDate = QDate::fromString(parser.value("date"), Qt::ISODate);
            if (!options.firstDate.isValid())
                throw UsageError(QStringLiteral("--date needs a date as YYYY-MM-DD, not \"%1\"")
                                     .arg(parser.value("date")));
        }
        // Left until the options have been checked, and still ahead of the creation.
        options.credentials = credentialsFromEnvironment();
        QElapsedTimer timer;
        timer.start();
        if (target.server)
            createOnServer(*target.server,
                           [&](QSqlDatabase db) { suitedb::server::generateDemo(db, options); });
        else
            suitedb::generateDemo(path, options);
        // For the message only. Without --date the range ends today: 3 days start at today plus 1
        // - 3 = -2, and adding 3 - 1 = 2 gives today again.
        const QDate first =
            options.firstDate.isValid() ? options.firstDate : QDate::currentDate().addDays(1 - options.days);
        out() << "Created the demo database " << target.shown() << ": " << options.days
              << " slaughter day(s) from " << first.toString(Qt::ISODate) << " to "
              << first.addDays(options.days - 1).toString(Qt::ISODate) << ", " << options.headPerDay
              << " head a day, " << options.historyRows << " history rows, company " << options.company
              << " (" << timer.elapsed() << " ms)" << Qt::endl;
    } else if (command == QLatin1String("set-clock")) {
        refuseOptions(parser, command, kDemoOptions);
        // Required, though number() has a fallback: without this test a forgotten --offset would
        // set the offset to 0.
        if (!parser.isSet("offset"))
            throw UsageError(QStringLiteral("set-clock needs --offset SECONDS"));
        const qint64 offset = number(parser, "offset", 0);
        if (target.server)
            onServer(*target.server,
                     [&](QSqlDatabase db) { suitedb::server::setServerClockOffset(db, offset); });
        else
            suitedb::setServerClockOffset(path, offset);
        out() << "The server clock of " << target.shown() << " now runs " << offset
              << " s from the local clock" << Qt::endl;
    } else if (command == QLatin1String("today")) {
        refuseOptions(parser, command, kDemoOptions + QStringList{"offset"});
        // Read once, so the move and the message use the same day even when midnight passes
        // between them.
        const QDate today = QDate::currentDate();
        // The server branch hands its result out through this captured variable; the path branch
        // gets it as a return value.
        int moved = 0;
        if (target.server)
            onServer(*target.server,
                     [&](QSqlDatabase db) { moved = suitedb::server::moveDemoToToday(db, today); });
        else
            moved = suitedb::moveDemoToToday(path, today);
        out() << "The slaughter days of " << target.shown() << " moved " << moved << " day(s), to end on "
              << today.toString(Qt::ISODate) << Qt::endl;
    } else {
        throw UsageError(QStringLiteral("Unknown command \"%1\"").arg(command));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument("command", "create, demo, set-clock or today");
    parser.addPositionalArgument("path", "the suite database file (or --server)");
    parser.addOptions({
        {"days", "Slaughter days of the demo.", "N"},
        {"head", "Head per slaughter day.", "N"},
        {"history", "Anomaly history rows.", "N"},
        {"date", "First slaughter day.", "YYYY-MM-DD"},
        {"seed", "Seed of the demo data.", "N"},
        {"company", "Company of the purchase orders.", "N"},
        {"offset", "Server clock offset.", "SECONDS"},
        {"server", "A database on a PostgreSQL server.", "[HOST][:PORT]/NAME"},
        {"socket", "The server's Unix socket folder.", "DIR"},
    });
    // parse() reports an error instead of ending the program, so the usage text and the status 2
    // are chosen here.
    if (!parser.parse(app.arguments())) {
        err() << parser.errorText() << "\n\n" << kUsage;
        return 2;
    }
    // Answered before run(), which would refuse a call without a command.
    if (parser.isSet("help")) {
        out() << kUsage;
        return 0;
    }
    // UsageError derives from platform::Error, so it has to be caught first; the other way round
    // usage errors would end with status 1 and no usage text.
    try {
        run(parser);
        return 0;
    } catch (const UsageError& e) {
        err() << e.message() << "\n\n" << kUsage;
        return 2;
    } catch (const platform::Error& e) {
        err() << "suitedb-tool: " << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        err() << "suitedb-tool: " << e.what() << Qt::endl;
        return 1;
    }
}
