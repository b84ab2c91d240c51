/*
 * Turns the command line, the host's settings and one environment variable into a ReportOptions,
 * or throws platform::Error with the text for the user. The checks run in order: help and version
 * answer at once, then come the dates, the output file and the company, and last the connection
 * details, which --demo skips. A value from the command line wins over the settings. In a demo the
 * caller fills in the connection afterwards.
 */
#include "reportoptions.h"

#include "hostsettings.h"
#include "platform/error.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const char kDescription[] =
    "Writes the supervisor's report of a slaughter date (or of the dates from --date to --to) of one "
    "company:\n"
    "an A4 PDF in Portuguese with the day in numbers (carcasses, classified at the chronology point, still\n"
    "waiting, class changed here, disqualified), the age classes of the day and per lot, the "
    "disqualifications\n"
    "per motive and per destination, the classes changed here against the first point per lot, the pace per\n"
    "user every 15 minutes, the table per purchase order and the list of disqualified carcasses; and a PNG "
    "of\n"
    "each chart beside it (FILE-classes-dia.png, FILE-classes-lote.png, FILE-desclassificacoes-motivo.png,\n"
    "FILE-desclassificacoes-destino.png, FILE-alteradas-lote.png, FILE-ritmo.png for FILE.pdf). Files are\n"
    "written whole or not at all.\n"
    "It connects as the station does: the database (an embedded database file, or host:port/database on a\n"
    "PostgreSQL server), the user and the company given here, else those of "
    "/etc/plontari/cronologia-host.ini\n"
    "and ~/.config/plontari/cronologia-host.ini ([Station] Database=, Company=, User=); the password from "
    "the\n"
    "environment variable CRONOLOGIA_PASSWORD; the driver and the role password from the module's settings\n"
    "file ($CRONOLOGIA_CONFIG, else ~/.config/plontari/cronologia.ini). It only reads the database.\n"
    "Exit status: 0 when the report was written, 1 otherwise (the reason on the standard error).";

// Without an application object Qt leaves a placeholder for the program's name in its help; the
// first argument takes its place, or a fixed name when there are no arguments.
QString helpText(const QCommandLineParser& parser, const QStringList& arguments) {
    const QString program = arguments.isEmpty() ? QStringLiteral("cronologia-report") : arguments.first();
    return parser.helpText().replace(QLatin1String("<executable_name>"), program);
}

// Both checks are needed: the pattern holds the text to four, two and two digits, and isValid()
// refuses days that do not exist, such as 2026-02-30, which fits the pattern.
QDate dateOf(const QString& text, const char* option) {
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!shape.match(text).hasMatch() || !date.isValid())
        throw platform::Error(
            QStringLiteral("--%1 takes a date as YYYY-MM-DD, not \"%2\"").arg(QLatin1String(option), text));
    return date;
}

// Refused before anything connects: the report would be made for nothing.
void checkWritable(const QString& out) {
    const QFileInfo file(out);
    // A path that ends in a slash has an empty file name: "reports/" is refused here.
    if (file.fileName().isEmpty())
        throw platform::Error(QStringLiteral("--out names no file: %1").arg(out));
    if (file.isDir())
        throw platform::Error(QStringLiteral("--out names a folder: %1").arg(out));
    // absolutePath() makes a bare "dia.pdf" point to the current folder, so that case is checked
    // as well.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        throw platform::Error(QStringLiteral("the folder of %1 does not exist").arg(out));
    if (!folder.isWritable())
        throw platform::Error(QStringLiteral("the folder of %1 cannot be written").arg(out));
}

} // namespace

ReportOptions parseReportOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    // Help is an ordinary option here: parse() only records it, and the text goes back in
    // printOnly for the caller to print.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Suite database: file of the embedded database, or "
                                                     "host:port/database on the server."),
                                      QStringLiteral("name"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Database user."),
                                  QStringLiteral("name"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company code."),
                                     QStringLiteral("code"));
    const QCommandLineOption date(QStringLiteral("date"),
                                  QStringLiteral("Slaughter date (the first of a range)."),
                                  QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last slaughter date of a range."),
                                QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The PDF to write."),
                                 QStringLiteral("FILE.pdf"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Use the host's demo database in ./demo (made when missing)."));
    parser.addOptions({database, user, company, date, to, out, demo});
    // Unlike process(), parse() does not end the program on an error but leaves it to be thrown.
    // It runs before help is looked at, so an unknown option is reported even beside --help.
    if (!parser.parse(arguments))
        throw platform::Error(parser.errorText());
    ReportOptions options;
    if (parser.isSet(help)) {
        options.printOnly = helpText(parser, arguments);
        return options;
    }
    if (parser.isSet(version)) {
        options.printOnly = QStringLiteral("cronologia-report %1\n").arg(QStringLiteral(CRONOLOGIA_VERSION));
        return options;
    }
    if (!parser.positionalArguments().isEmpty())
        throw platform::Error(
            QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));

    if (!parser.isSet(date))
        throw platform::Error(QStringLiteral("give --date YYYY-MM-DD; see --help"));
    options.from = dateOf(parser.value(date), "date");
    // Without --to the range is the single day of --date, and the test below lets equal dates
    // pass.
    options.to = parser.isSet(to) ? dateOf(parser.value(to), "to") : options.from;
    if (options.to < options.from)
        throw platform::Error(QStringLiteral("the range runs backwards: --to %1 is before --date %2")
                                  .arg(parser.value(to), parser.value(date)));
    if (!parser.isSet(out))
        throw platform::Error(QStringLiteral("give --out FILE.pdf; see --help"));
    options.out = parser.value(out);
    checkWritable(options.out);

    if (parser.isSet(company)) {
        bool ok = false;
        options.company = parser.value(company).toLongLong(&ok);
        if (!ok)
            throw platform::Error(QStringLiteral("--company takes a whole number"));
        // Kept apart from the number, since 0 is also the value of a company that was not given.
        options.companyGiven = true;
    }
    options.demo = parser.isSet(demo);
    // The demo brings its own database, user and password, so the settings and the environment are
    // not read, and --database and --user have no effect.
    if (options.demo)
        return options;

    const HostSettings settings = loadHostSettings();
    // An option given with an empty value still wins over the settings and so ends in the error
    // below.
    options.database = parser.isSet(database) ? parser.value(database) : settings.database;
    options.user = parser.isSet(user) ? parser.value(user) : settings.lastUser;
    // The settings may hold no company; it counts as given only when one is set there.
    if (!options.companyGiven && settings.company) {
        options.company = *settings.company;
        options.companyGiven = true;
    }
    if (options.database.isEmpty() || options.user.isEmpty() || !options.companyGiven)
        throw platform::Error(
            QStringLiteral("give --database, --user and --company (or --demo); see --help"));
    // Tests for presence, not content: a variable that is set but empty is passed on as an empty
    // password.
    if (!qEnvironmentVariableIsSet("CRONOLOGIA_PASSWORD"))
        throw platform::Error(QStringLiteral("set the database password in CRONOLOGIA_PASSWORD"));
    options.password = qEnvironmentVariable("CRONOLOGIA_PASSWORD");
    return options;
}

// The suffix is cut in any letter case: "dia.pdf" and "dia.PDF" with the chart "ritmo" both give
// "dia-ritmo.png", and so does "dia". Any other ending stays: "dia.v2" gives "dia.v2-ritmo.png".
QString imagePath(const QString& pdfPath, const QString& chart) {
    QString base = pdfPath;
    if (base.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        base.chop(4);
    return base + u'-' + chart + QStringLiteral(".png");
}
