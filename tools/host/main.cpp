// The host program: loads libcronologia.so and drives it the way the suite's host does.

#include "demo.h"
#include "hostoptions.h"
#include "hostsettings.h"
#include "login.h"
#include "modulelibrary.h"

#include <QApplication>
#include <QMessageBox>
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

int run(QApplication& app, HostOptions& options) {
    ModuleLibrary module(options.modulePath);
    try {
        if (options.login) {
            if (!logIn(module, options)) {
                module.libExit();
                return 0;
            }
        } else {
            module.dbSyncXE(connectionText(options));
            module.setEmpresa(static_cast<double>(options.company));
        }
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
        printError(e.message());
        return 1;
    }
    if (!options.printOnly.isEmpty()) {
        std::fputs(options.printOnly.toLocal8Bit().constData(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cronologia-host"));
    try {
        if (options.modulePath.isEmpty())
            options.modulePath = defaultModulePath();
        if (options.demo)
            prepareDemo(QStringLiteral("demo"), options);
        if (options.login && options.database.isEmpty()) {
            // Opened from the desktop, nobody reads the standard error: the operator is told in a box.
            const QString where = systemHostSettingsPath() + QStringLiteral(" (") + userHostSettingsPath() +
                                  QStringLiteral(")");
            printError(
                QStringLiteral("no suite database: give --database, or Database= under [Station] in ") +
                where);
            QMessageBox::critical(
                nullptr, QStringLiteral("Ponto de Classificação de Cronologia"),
                QStringLiteral("Nenhum banco de dados configurado para a estação.\nInforme-o "
                               "em [Station] Database= de ") +
                    where + QStringLiteral("."));
            return 1;
        }
        return run(app, options);
    } catch (const HostError& e) {
        printError(e.message());
        return 1;
    }
}
