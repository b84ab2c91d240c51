#pragma once

#include "station/classificacaocronologia.h"

namespace module {

// The class of the station window; the one place in the module that names it.
using StationWindow = TF_ClassificacaoCronologia;

// A new station window, built but not shown; the caller owns it.
StationWindow* newStationWindow();
// Shows the window modally; returns when it is closed. An error of the window's start-up is thrown (the
// window is hidden again).
void showStationModal(StationWindow& window);
// Shows the window and returns at once; an error of its start-up is thrown likewise.
void showStationModeless(StationWindow& window);

} // namespace module
