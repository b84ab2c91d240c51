#pragma once

#include "station/classificacaocronologia.h"

namespace hostmodule {

// The class of the station window; the one place in the module that names it.
using StationWindow = TF_ClassificacaoCronologia;

// A new station window, built but not shown; the caller owns it.
StationWindow* newStationWindow();
// Shows the window modally; returns when it is closed.
void showStationModal(StationWindow& window);

} // namespace hostmodule
