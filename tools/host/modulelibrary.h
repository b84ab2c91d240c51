#pragma once

#include "module/exports/exports.h"

#include <QString>

#include <functional>

// The module library loaded with dlopen, and its entry points. Each call is checked with LibMensagemErro:
// a failed call throws HostError with the module's message.
class ModuleLibrary {
public:
    explicit ModuleLibrary(const QString& path); // throws HostError when it cannot be loaded
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    void dbSyncXE(const QByteArray& parameters);
    void setEmpresa(double company);
    void exFClassificacaoCronologia(bool modal);
    void libExit();

private:
    void* symbol(const char* name);
    void check(const char* entryPoint);

    void* handle_ = nullptr;
    decltype(&::DBSyncXE) dbSyncXE_ = nullptr;
    decltype(&::SetEmpresa) setEmpresa_ = nullptr;
    decltype(&::Ex_F_ClassificacaoCronologia) exFClassificacaoCronologia_ = nullptr;
    decltype(&::LibExit) libExit_ = nullptr;
    decltype(&::LibMensagemErro) libMensagemErro_ = nullptr;
};

// An error of the host: printed, and the host exits with a failure status.
class HostError {
public:
    explicit HostError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// An entry point of the module failed: the message names it; the module's own words are its reason (what
// the login box shows the operator).
class ModuleError : public HostError {
public:
    ModuleError(const QString& entryPoint, QString reason)
        : HostError(entryPoint + QStringLiteral(": ") + reason), reason_(std::move(reason)) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};
