// cronologia-report: the supervisor's report of a slaughter date, as a PDF and a PNG of each chart.

#include "demo.h"
#include "modulelibrary.h"
#include "platform/error.h"
#include "report/page.h"
#include "reportoptions.h"
#include "reportoutput.h"
#include "reportsession.h"

#include <QApplication>
#include <QDateTime>

#include <cstdio>
#include <exception>

namespace {

void printError(const QString& message) {
    std::fprintf(stderr, "cronologia-report: %s\n", message.toLocal8Bit().constData());
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The host's demo, as the host prepares it: its database, login and company, its settings file for the
// module's part.
void useDemo(ReportOptions& options) {
    HostOptions host;
    host.company = options.company;
    host.companyGiven = options.companyGiven;
    prepareDemo(QStringLiteral("demo"), host);
    options.database = host.database;
    options.user = host.user;
    options.password = host.password;
    options.company = host.company;
}

QString periodText(const ReportOptions& options) {
    return options.from == options.to
               ? options.from.toString(Qt::ISODate)
               : QStringLiteral("%1 to %2")
                     .arg(options.from.toString(Qt::ISODate), options.to.toString(Qt::ISODate));
}

int run(ReportOptions& options) {
    if (options.demo)
        useDemo(options);
    const report::Figures figures = readFigures(options);
    options.password.clear();
    if (figures.empty())
        throw platform::Error(QStringLiteral("company %1 has no slaughter on %2")
                                  .arg(options.company)
                                  .arg(periodText(options)));
    const report::ReportFiles files = report::makeReport(figures, QDateTime::currentDateTime());
    for (const QString& path : writeReport(options, files))
        std::printf("%s\n", path.toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    ReportOptions options;
    try {
        options = parseReportOptions(argumentsOf(argc, argv));
    } catch (const platform::Error& e) {
        printError(e.message());
        return 1;
    }
    if (!options.printOnly.isEmpty()) {
        std::fputs(options.printOnly.toLocal8Bit().constData(), stdout);
        return 0;
    }
    // The report opens no window: its charts are drawn offscreen, so that it runs where there is no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cronologia-report"));
    try {
        return run(options);
    } catch (const HostError& e) {
        printError(e.message());
    } catch (const platform::Error& e) {
        printError(e.message());
    } catch (const std::exception& e) {
        printError(QString::fromUtf8(e.what()));
    }
    return 1;
}
