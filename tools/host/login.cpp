/*
 * Repeats the login box until the module accepts the connection and the company, or the operator
 * quits. Each round copies the box into the options, which connectionText turns into the module's
 * parameters.
 */
#include "login.h"

#include "hostsettings.h"
#include "logindialog.h"
#include "modulelibrary.h"
#include "platform/logcategories.h"

bool logIn(ModuleLibrary& module, HostOptions& options) {
    LoginDialog dialog(options.user, options.company, options.database);
    return logIn(module, options, dialog);
}

bool logIn(ModuleLibrary& module, HostOptions& options, LoginDialog& dialog) {
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        options.user = dialog.user();
        options.company = dialog.company();
        options.password = dialog.password();
        try {
            module.dbSyncXE(connectionText(options));
            options.password.clear();
            module.setEmpresa(static_cast<double>(options.company));
            // Reached only when both calls succeeded, so a refused name is not remembered.
            saveLastUser(options.user);
            return true;
        } catch (const ModuleError& e) {
            // An exception from dbSyncXE skips the clear above, so the password is dropped here as
            // well.
            options.password.clear();
            qCWarning(platform::logHost).noquote()
                << QStringLiteral("login of %1 refused: %2").arg(options.user, e.reason());
            dialog.refused(e.reason());
        }
    }
}
