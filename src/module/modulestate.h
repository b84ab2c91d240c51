#pragma once

#include "forms/pesquisaglobal7.h"
#include "forms/pesquisaglobal7report.h"
#include "module/stationwindow.h"

#include <QPointer>
#include <QWidget>

namespace module {

// Module-wide references. The session is session::Global_Library.
extern QPointer<TF_PesquisaGlobal7> F_PesquisaGlobal7;             // from the start-up to LibExit
extern QPointer<TF_PesquisaGlobal7Report> F_PesquisaGlobal7Report; // likewise
// The station window of the latest Ex_F_ClassificacaoCronologia; empty once that window is released.
extern QPointer<StationWindow> F_ClassificacaoCronologia;

// The module's start-up, run at the first call of any entry point (not while the library is being loaded:
// making an application object there is unsafe). It makes the widgets application object when the host
// has none, the session Global_Library and the search dialogs, and sets the short date format
// "dd/mm/yyyy". Later calls only check that the module may be used: not after LibExit, and only on the
// thread of the application object. Throws platform::Error otherwise.
void ensureStarted();

// Releases what the module made, in this order: station windows still open (closed first), the search
// dialogs, the session with its connections, and the application object if the module made it. After it
// every entry point refuses to run.
void releaseModule();

// Tests only: lets the next entry point start a released module again, as a fresh load would.
void resetReleasedModuleForTests();

// Keeps a modeless station window until it is closed (it is released then) or until releaseModule.
void keepModelessWindow(StationWindow* window);

} // namespace module
