#pragma once

#include <QWidget>

namespace hostmodule {

// The class of the station window. The one place that names it: until the classification point's window
// is available, a bare window stands in for it.
using StationWindow = QWidget;

// A new station window, built but not shown; the caller owns it.
StationWindow* newStationWindow();
// Shows the window modally; returns when it is closed.
void showStationModal(StationWindow& window);

} // namespace hostmodule
