#include "module/searchdialogs.h"

#include "module/modulestate.h"

namespace hostmodule {

// The dialogs are built in src/forms (TF_PesquisaGlobal7, TF_PesquisaGlobal7Report); this is where the
// start-up creates them, hidden, once they are available.
void createSearchDialogs() {}

void releaseSearchDialogs() {
    delete F_PesquisaGlobal7.data();
    delete F_PesquisaGlobal7Report.data();
}

} // namespace hostmodule
