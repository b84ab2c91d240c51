/*
 * Opens the module's shared library, looks up its entry points by name and forwards each call to
 * them. The constructor either fills all the pointers or throws, so the forwarding methods need no
 * null checks; after each call check() asks the module whether it failed.
 */
#include "modulelibrary.h"

#include <QFile>

#include <dlfcn.h>

ModuleLibrary::ModuleLibrary(const QString& path) {
    // RTLD_NOW resolves the module's undefined symbols here, so a missing one fails as a HostError
    // rather than in the middle of a later call.
    handle_ = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw HostError(
            QStringLiteral("cannot load the module %1: %2").arg(path, QString::fromLocal8Bit(::dlerror())));
    dbSyncXE_ = reinterpret_cast<decltype(dbSyncXE_)>(symbol("DBSyncXE"));
    setEmpresa_ = reinterpret_cast<decltype(setEmpresa_)>(symbol("SetEmpresa"));
    exFClassificacaoCronologia_ =
        reinterpret_cast<decltype(exFClassificacaoCronologia_)>(symbol("Ex_F_ClassificacaoCronologia"));
    libExit_ = reinterpret_cast<decltype(libExit_)>(symbol("LibExit"));
    libMensagemErro_ = reinterpret_cast<decltype(libMensagemErro_)>(symbol("LibMensagemErro"));
}

ModuleLibrary::~ModuleLibrary() {
    ::dlclose(handle_);
}

void* ModuleLibrary::symbol(const char* name) {
    void* address = ::dlsym(handle_, name);
    // A constructor that throws does not run its destructor, so the handle is closed here.
    if (!address) {
        ::dlclose(handle_);
        throw HostError(QStringLiteral("the module has no entry point %1").arg(QLatin1String(name)));
    }
    return address;
}

void ModuleLibrary::check(const char* entryPoint) {
    if (const char* message = libMensagemErro_())
        throw ModuleError(QLatin1String(entryPoint), QString::fromLocal8Bit(message));
}

void ModuleLibrary::dbSyncXE(const QByteArray& parameters) {
    dbSyncXE_(0, 0, parameters.constData());
    check("DBSyncXE");
}

void ModuleLibrary::setEmpresa(double company) {
    setEmpresa_(company);
    check("SetEmpresa");
}

void ModuleLibrary::exFClassificacaoCronologia(bool modal) {
    exFClassificacaoCronologia_(0, modal ? 1 : 0);
    check("Ex_F_ClassificacaoCronologia");
}

void ModuleLibrary::libExit() {
    libExit_();
    check("LibExit");
}
