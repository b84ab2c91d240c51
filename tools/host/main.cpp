// The host program: loads libcronologia.so and drives it the way the suite's host does.

#include "demo.h"
#include "hostoptions.h"
#include "modulelibrary.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void closeStationWindows() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->close();
}

void printError(const QString& message) {
    std::fprintf(stderr, "cronologia-host: %s\n", message.toLocal8Bit().constData());
}

int run(QApplication& app, const HostOptions& options) {
    ModuleLibrary module(options.modulePath);
    try {
        module.dbSyncXE(connectionText(options));
        module.setEmpresa(static_cast<double>(options.company));
        if (options.closeAfterMs >= 0)
            QTimer::singleShot(options.closeAfterMs, &app, closeStationWindows);
        module.exFClassificacaoCronologia(options.modal);
        if (!options.modal && !QApplication::topLevelWidgets().isEmpty())
            app.exec();
    } catch (const HostError&) {
        try {
            module.libExit();
        } catch (const HostError& e) {
            printError(e.message());
        }
        throw;
    }
    module.libExit();
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cronologia-host"));
    try {
        HostOptions options = parseHostOptions(QApplication::arguments());
        if (options.demo)
            prepareDemo(QStringLiteral("demo"), options);
        return run(app, options);
    } catch (const HostError& e) {
        printError(e.message());
        return 1;
    }
}
