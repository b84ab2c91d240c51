#pragma once

// A control of a window by its objectName: windows keep their controls to themselves.

#include <QObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

template <typename T = QWidget> T* control(const QObject* window, const char* name) {
    T* const found = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        qFatal("the window has no control named %s of the type asked", name);
    return found;
}

template <typename T = QWidget> T* control(const QObject& window, const char* name) {
    return control<T>(&window, name);
}
