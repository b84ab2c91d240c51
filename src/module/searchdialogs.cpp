#include "module/searchdialogs.h"

#include "module/modulestate.h"
#include "session/globallibrary.h"

namespace module {

// The dialogs ask for the session's connection at each use (it is not connected yet when they are made).
void createSearchDialogs() {
    F_PesquisaGlobal7 =
        new TF_PesquisaGlobal7(forms::SearchDialog::ConnectionSource(session::sessionConnection));
    F_PesquisaGlobal7Report =
        new TF_PesquisaGlobal7Report(forms::SearchDialog::ConnectionSource(session::sessionConnection));
}

void releaseSearchDialogs() {
    delete F_PesquisaGlobal7.data();
    delete F_PesquisaGlobal7Report.data();
}

} // namespace module
