#pragma once

#include <functional>

namespace module {

// Runs the work of one exported entry point. An error must not cross the C boundary of the library, so
// whatever the work throws is caught here and its message kept for LibMensagemErro; a call that succeeds
// clears it.
void runEntryPoint(const std::function<void()>& work) noexcept;

// The message of the error of the latest entry point call, in the system's 8-bit encoding (UTF-8 on
// Linux); null when that call succeeded. Valid until the next entry point call.
const char* lastErrorMessage() noexcept;

} // namespace module
