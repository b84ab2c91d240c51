// The host program: loads libcronologia.so and drives it the way the suite's host does.

#include "hostoptions.h"
#include "hoststation.h"
#include "modulelibrary.h"
#include "stationlog.h"

#include <QApplication>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[]) {
    // The command line is read before the window system starts: help, version and option errors need no
    // display (Qt aborts when its platform has none).
    HostOptions options;
    try {
        options = parseHostOptions(argumentsOf(argc, argv));
    } catch (const HostError& e) {
        printHostError(e.message());
        return 1;
    }
    if (!options.printOnly.isEmpty()) {
        std::fputs(options.printOnly.toLocal8Bit().constData(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cronologia-host"));
    StationLog log(stationLogFolder());
    log.install();
    return runStation(app, options);
}
