/*
 * Carries the host from its parsed options to an exit status. runStation completes the options
 * first (module path, demo), logs the start, and then lets run load the module, connect it, open
 * the station and release it. Inside run, either logIn or the two direct calls do the connecting.
 * Every HostError ends up in runStation, which prints and logs it and answers 1.
 */
#include "hoststation.h"

#include "demo.h"
#include "hostsettings.h"
#include "login.h"
#include "modulelibrary.h"
#include "platform/logcategories.h"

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

int run(QApplication& app, HostOptions& options) {
    // Built outside the try block: if this throws, libExit is not called and the error goes
    // straight to runStation.
    ModuleLibrary module(options.modulePath);
    try {
        if (options.login) {
            // Quitting the login box is a normal end, with status 0, but the module is still
            // released.
            if (!logIn(module, options)) {
                qCInfo(platform::logHost) << "the operator quit the login box";
                module.libExit();
                return 0;
            }
        } else {
            module.dbSyncXE(connectionText(options));
            module.setEmpresa(static_cast<double>(options.company));
        }
        // Started after the login, so the time spent there does not count, and before the station
        // opens, because a modal station keeps the call below from returning until it is closed.
        if (options.closeAfterMs >= 0)
            QTimer::singleShot(options.closeAfterMs, &app, closeStationWindows);
        module.exFClassificacaoCronologia(options.modal);
        // Only a modeless station needs the event loop run here. Without any top-level window
        // there would be no last window whose closing ends app.exec().
        if (!options.modal && !QApplication::topLevelWidgets().isEmpty())
            app.exec();
    } catch (const HostError&) {
        // The module is released after a failure too. A second error from libExit is only printed,
        // so that "throw;" still passes on the first one, the real cause.
        try {
            module.libExit();
        } catch (const HostError& e) {
            printHostError(e.message());
        }
        throw;
    }
    // Stands outside the try block, so a failure here does not lead to a second libExit.
    module.libExit();
    return 0;
}

// What the station log says of a start: the version, and what the host connects to and as whom (never the
// password nor the connection text).
QString startText(const HostOptions& options) {
    // For an operator's run the user is the name given or remembered so far, perhaps none, since
    // nobody has logged in yet.
    return QStringLiteral("cronologia-host %1 started: database %2, user %3, company %4, %5, module %6")
        .arg(QStringLiteral(CRONOLOGIA_VERSION), options.database,
             options.user.isEmpty() ? QStringLiteral("(none given)") : options.user)
        .arg(options.company)
        .arg(options.demo    ? QStringLiteral("the demo")
             : options.login ? QStringLiteral("the operator logs in")
                             : QStringLiteral("password from the environment"),
             options.modulePath);
}

} // namespace

void printHostError(const QString& message) {
    std::fprintf(stderr, "cronologia-host: %s\n", message.toLocal8Bit().constData());
}

int runStation(QApplication& app, HostOptions& options) {
    try {
        // Done here and not while parsing, because the default path needs the application object.
        if (options.modulePath.isEmpty())
            options.modulePath = defaultModulePath();
        // Comes before the start is logged and run, which both use the database, user and company
        // it fills in. The folder is relative to the current directory.
        if (options.demo)
            prepareDemo(QStringLiteral("demo"), options);
        qCInfo(platform::logHost).noquote() << startText(options);
        // Only an operator's run is checked: a script's run without a database was refused while
        // parsing, and a demo has just been given one.
        if (options.login && options.database.isEmpty()) {
            // Opened from the desktop, nobody reads the standard error: the operator is told in a box.
            const QString where = systemHostSettingsPath() + QStringLiteral(" (") + userHostSettingsPath() +
                                  QStringLiteral(")");
            const QString missing =
                QStringLiteral("no suite database: give --database, or Database= under [Station] in ") +
                where;
            printHostError(missing);
            qCWarning(platform::logHost).noquote() << QStringLiteral("could not start: ") + missing;
            QMessageBox::critical(
                nullptr, QStringLiteral("Ponto de Classificação de Cronologia"),
                QStringLiteral("Nenhum banco de dados configurado para a estação.\nInforme-o "
                               "em [Station] Database= de ") +
                    where + QStringLiteral("."));
            return 1;
        }
        const int status = run(app, options);
        qCInfo(platform::logHost) << "stopped";
        return status;
    } catch (const HostError& e) {
        printHostError(e.message());
        qCWarning(platform::logHost).noquote() << QStringLiteral("stopped on an error: ") + e.message();
        return 1;
    }
}
