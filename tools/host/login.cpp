#include "login.h"

#include "hostsettings.h"
#include "logindialog.h"
#include "modulelibrary.h"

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
            saveLastUser(options.user);
            return true;
        } catch (const ModuleError& e) {
            options.password.clear();
            dialog.refused(e.reason());
        }
    }
}
