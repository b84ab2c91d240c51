#pragma once

#include <QTest>
#include <QWidget>

// Shows the window and waits until it is the active one, as the operator's window is: keys reach only the
// active window.
inline bool showActive(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowActive(&window);
}
