#pragma once

#include "module/stationwindow.h"

// The work of the module's exported entry points (see exports/exports.cpp for the C side). Each runs the
// module's start-up first (see modulestate.h) and throws platform::Error / DatabaseError on failure.
namespace module {

// Connects the session with the host's connection text (NAME=value lines: "SERVER NAME", "USER NAME",
// "PASSWORD", "DEFAULT COMPANY"), in the system's 8-bit encoding. A null text is refused.
void DBSyncXE(const char* parameters);
// Sets the session's current company. Needs a connected session.
void SetEmpresa(double codigo_empresa);
// Opens a new station window, modal (returns when it is closed) or modeless. Needs a connected session.
void Ex_F_ClassificacaoCronologia(bool modal);
// Shows the window (taking ownership) after reading the server clock. Modal: when the server clock and the
// local clock differ by more than three hours, the operator is warned and the window is not shown; the
// window is released in both cases. Modeless: shown at once and kept until it is closed or LibExit. A
// window whose start-up fails (the server's date or the session's company cannot be read) is released and
// the error thrown: the host gets it, and no window stays open.
void ExibeClassificacaoCronologia(StationWindow* window, bool modal);
// Releases everything the module made; no entry point runs afterwards.
void LibExit();

// The message of the clock warning.
inline constexpr const char* kClockWarning = "Data/hora do servidor é muito diferente do computador local.";

} // namespace module
