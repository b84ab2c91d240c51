#include "module/exports/exports.h"

#include "module/entrypoints.h"
#include "module/exportguard.h"

void DBSyncXE(int32_t, int32_t, const char* parameters) {
    module::runEntryPoint([&] { module::DBSyncXE(parameters); });
}

void SetEmpresa(double codigo_empresa) {
    module::runEntryPoint([&] { module::SetEmpresa(codigo_empresa); });
}

void Ex_F_ClassificacaoCronologia(int32_t, int32_t modal) {
    // The host passes an 8-bit Boolean; only the low byte of the register is defined.
    const bool isModal = (static_cast<uint32_t>(modal) & 0xFFu) != 0;
    module::runEntryPoint([&] { module::Ex_F_ClassificacaoCronologia(isModal); });
}

void LibExit(void) {
    module::runEntryPoint([] { module::LibExit(); });
}

const char* LibMensagemErro(void) {
    return module::lastErrorMessage();
}
