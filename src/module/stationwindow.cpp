#include "module/stationwindow.h"

#include <QEventLoop>
#include <QPointer>

namespace hostmodule {

StationWindow* newStationWindow() {
    auto* window = new StationWindow;
    window->setWindowTitle(QStringLiteral("Ponto de Classificação de Cronologia"));
    return window;
}

void showStationModal(StationWindow& window) {
    QPointer<StationWindow> guard(&window);
    QEventLoop loop;
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    while (guard && window.isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace hostmodule
