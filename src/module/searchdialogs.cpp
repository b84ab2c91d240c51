#include "module/searchdialogs.h"

#include "module/modulestate.h"
#include "session/globallibrary.h"

namespace hostmodule {

void createSearchDialogs() {
    F_PesquisaGlobal7 = new TF_PesquisaGlobal7(session::Global_Library->DBXConnection());
    F_PesquisaGlobal7Report = new TF_PesquisaGlobal7Report(session::Global_Library->DBXConnection());
}

void releaseSearchDialogs() {
    delete F_PesquisaGlobal7.data();
    delete F_PesquisaGlobal7Report.data();
}

} // namespace hostmodule
