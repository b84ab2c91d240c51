#pragma once

// The C interface of libcronologia, as the suite's host calls it.
//
// Order: DBSyncXE once, SetEmpresa, Ex_F_ClassificacaoCronologia (any number of times), LibExit before the
// library is unloaded; all on the host's user-interface thread. None returns a value, and no error crosses
// these functions: after each call, LibMensagemErro() answers NULL when the call succeeded, or the error's
// message (in the system's 8-bit encoding, UTF-8 on Linux; valid until the next call). Calls out of order
// (a company or a window before a successful DBSyncXE, anything after LibExit, a null parameter text) fail
// that way too.

#include <stdint.h>

#if defined(_WIN32) && defined(__i386__)
// The host's register convention: the first three integer or pointer arguments in EAX, EDX and ECX, the
// rest on the stack, removed by the called function.
#define CRONOLOGIA_CALL __attribute__((regparm(3), stdcall))
#else
#define CRONOLOGIA_CALL
#endif

#if defined(_WIN32)
#define CRONOLOGIA_EXPORT __declspec(dllexport)
#else
#define CRONOLOGIA_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Connects the module. `parameters`: NUL-terminated lines "SERVER NAME=...", "USER NAME=...",
// "PASSWORD=...", "DEFAULT COMPANY=..." separated by CR LF. The first two arguments are not used.
CRONOLOGIA_EXPORT void CRONOLOGIA_CALL DBSyncXE(int32_t unused1, int32_t unused2, const char* parameters);
// Sets the session's current company.
CRONOLOGIA_EXPORT void CRONOLOGIA_CALL SetEmpresa(double codigo_empresa);
// Opens a station window; modal when the low byte of `modal` is not zero. The first argument is not used.
CRONOLOGIA_EXPORT void CRONOLOGIA_CALL Ex_F_ClassificacaoCronologia(int32_t unused, int32_t modal);
// Releases the module's objects.
CRONOLOGIA_EXPORT void CRONOLOGIA_CALL LibExit(void);
// The message of the error of the latest call above, or NULL when it succeeded.
CRONOLOGIA_EXPORT const char* CRONOLOGIA_CALL LibMensagemErro(void);

#ifdef __cplusplus
}
#endif
