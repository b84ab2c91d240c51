/*
 * Turns the command line and environment into HostOptions, and later the finished options into the
 * module's connection text. parseHostOptions ends in one of four ways: a text to print, a demo
 * whose connection prepareDemo fills in later, a script's run with its password in the
 * environment, or an operator's run with the login box. Only the last reads the host's settings
 * files, and what the command line gave wins over them. connectionText is for use once user and
 * password are final, after the demo or the login box has set them.
 */
#include "hostoptions.h"

#include "hostsettings.h"

#include "modulelibrary.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Without an application object the parser does not know the program's name.
QString helpText(const QCommandLineParser& parser, const QStringList& arguments) {
    const QString program = arguments.isEmpty() ? QStringLiteral("cronologia-host") : arguments.first();
    return parser.helpText().replace(QLatin1String("<executable_name>"), program);
}

} // namespace

// Tries the host's own folder, then the installed place, then the build tree. The last is answered
// without a check, so a module found nowhere shows up only when that path is loaded.
QString defaultModulePath() {
    const QString here = QCoreApplication::applicationDirPath();
    const QString besides = here + QStringLiteral("/") + QStringLiteral(CRONOLOGIA_MODULE_FILE);
    if (QFileInfo::exists(besides))
        return besides;
    // The installed folder is taken relative to the host's own. cleanPath resolves the ".." parts
    // in the text alone, without looking at the disk.
    const QString installed = QDir::cleanPath(here + QStringLiteral("/" CRONOLOGIA_INSTALLED_MODULE_DIR "/") +
                                              QStringLiteral(CRONOLOGIA_MODULE_FILE));
    if (QFileInfo::exists(installed))
        return installed;
    // For a host in /b/tools/host this gives /b/src/module/ and the module's file name.
    return QDir::cleanPath(here + QStringLiteral("/../../src/module/") +
                           QStringLiteral(CRONOLOGIA_MODULE_FILE));
}

HostOptions parseHostOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loads the chronology classification module and opens its station the way the suite's host does:\n"
        "DBSyncXE, SetEmpresa, Ex_F_ClassificacaoCronologia, LibExit.\n"
        "The database password is read from the environment variable CRONOLOGIA_PASSWORD; without it the\n"
        "operator logs in, to the database and company of /etc/plontari/cronologia-host.ini and\n"
        "~/.config/plontari/cronologia-host.ini ([Station] Database=, Company=).\n"
        "The module reads its driver and role password from its settings file ($CRONOLOGIA_CONFIG, else\n"
        "~/.config/plontari/cronologia.ini).\n"
        "Qt's own options are taken from the environment only (for example QT_QPA_PLATFORM=offscreen)."));
    // Not addHelpOption(): its --help-all lists Qt's own options, which the host does not take.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("Suite database: file of the embedded database, or Oracle "
                       "server name."),
        QStringLiteral("name"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Database user."),
                                  QStringLiteral("name"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company code (default 1)."),
                                     QStringLiteral("code"));
    const QCommandLineOption modeless(QStringLiteral("modeless"),
                                      QStringLiteral("Open the station modeless."));
    const QCommandLineOption module(QStringLiteral("module"), QStringLiteral("Path of libcronologia.so."),
                                    QStringLiteral("path"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Use the demo database in ./demo (made when missing)."));
    const QCommandLineOption closeAfter(
        QStringLiteral("close-after"),
        QStringLiteral("Close the station windows after this many milliseconds "
                       "(unattended runs)."),
        QStringLiteral("ms"));
    parser.addOptions({database, user, company, modeless, module, demo, closeAfter});
    // parse() only reports a failure, where process() would print and end the program itself; the
    // caller gets a HostError instead.
    if (!parser.parse(arguments))
        throw HostError(parser.errorText());
    HostOptions options;
    // Help and version return before stray arguments and option values are checked, so "--help
    // extra" still prints the help. An unknown option has already failed in parse().
    if (parser.isSet(help)) {
        options.printOnly = helpText(parser, arguments);
        return options;
    }
    if (parser.isSet(version)) {
        options.printOnly = QStringLiteral("cronologia-host %1\n").arg(QStringLiteral(CRONOLOGIA_VERSION));
        return options;
    }
    if (!parser.positionalArguments().isEmpty())
        throw HostError(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));

    // An option not given yields an empty string here. An empty module path is filled in by
    // runStation, an empty database or user by the settings below.
    options.modulePath = parser.value(module);
    options.database = parser.value(database);
    options.user = parser.value(user);
    options.password = qEnvironmentVariable("CRONOLOGIA_PASSWORD");
    options.modal = !parser.isSet(modeless);
    options.demo = parser.isSet(demo);
    if (parser.isSet(company)) {
        bool ok = false;
        // toLongLong takes the whole text or nothing: "12a" and an empty value set ok to false and
        // are refused.
        options.company = parser.value(company).toLongLong(&ok);
        if (!ok)
            throw HostError(QStringLiteral("--company takes a whole number"));
        // Tells an explicit 1 from the default 1: with Company=7 in the settings, "--company 1"
        // stays 1, and without the option 7 is used.
        options.companyGiven = true;
    }
    if (parser.isSet(closeAfter)) {
        bool ok = false;
        options.closeAfterMs = parser.value(closeAfter).toInt(&ok);
        // Zero is accepted and closes the windows as soon as the timer can run. Negative values
        // are refused because -1 stands for "never" in the options.
        if (!ok || options.closeAfterMs < 0)
            throw HostError(QStringLiteral("--close-after takes a number of milliseconds"));
    }
    // Returns before the password is looked at: prepareDemo replaces database, user and password,
    // and login stays false, so a demo never shows the login box.
    if (options.demo)
        return options;
    // What counts is that the variable is set, not what it holds: an empty password still makes
    // this a script's run, with no login box to wait for somebody.
    if (qEnvironmentVariableIsSet("CRONOLOGIA_PASSWORD")) {
        // A script's run: everything on the command line and in the environment.
        if (options.database.isEmpty() || options.user.isEmpty())
            throw HostError(QStringLiteral("give --database and --user (or --demo); see --help"));
        return options;
    }
    // An operator's: the login box, with the database and company of the host's settings files.
    const HostSettings settings = loadHostSettings();
    options.login = true;
    if (options.database.isEmpty())
        options.database = settings.database;
    if (options.user.isEmpty())
        options.user = settings.lastUser;
    // The company comes from the command line, else from the settings, else it keeps the default
    // of 1.
    if (!options.companyGiven && settings.company)
        options.company = *settings.company;
    return options;
}

QByteArray connectionText(const HostOptions& options) {
    const QList<std::pair<QString, QString>> lines{
        {QStringLiteral("SERVER NAME"), options.database},
        {QStringLiteral("USER NAME"), options.user},
        {QStringLiteral("PASSWORD"), options.password},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)}};
    QString text;
    for (const auto& [name, value] : lines) {
        // A user "x" followed by a line break and "PASSWORD=y" would otherwise arrive as two
        // entries. The error names the field, such as "user name", and not its value, so a
        // password is not printed.
        if (value.contains(u'\r') || value.contains(u'\n'))
            throw HostError(QStringLiteral("the %1 must not hold a line break").arg(name.toLower()));
        text += name + u'=' + value + QStringLiteral("\r\n");
    }
    return text.toLocal8Bit();
}
