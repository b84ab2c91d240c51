/*
 * Builds and shows the station window through plain functions, passing its exceptions on.
 */
#include "module/stationwindow.h"

namespace module {

StationWindow* newStationWindow() {
    return new StationWindow;
}

void showStationModal(StationWindow& window) {
    window.showModal();
}

void showStationModeless(StationWindow& window) {
    window.showModeless();
}

} // namespace module
