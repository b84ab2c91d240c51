/*
 * Swallows pending key events by putting a filter on the whole application for a single pass of
 * the event loop, then taking it off again, so that later keys arrive as usual. Returning true
 * from the filter stops an event before its receiver gets it.
 */
#include "platform/typeahead.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace platform {

namespace {

class KeyEater : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void discardTypedAhead() {
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application)
        return;
    // The filter installed last runs first: before the windows' own key handling.
    KeyEater eater;
    application->installEventFilter(&eater);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    application->removeEventFilter(&eater);
}

} // namespace platform
