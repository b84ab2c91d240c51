#pragma once

#include "forms/globalform.h"

#include <QObject>
#include <QPointer>

#include <unordered_map>

class QKeyEvent;

// Gives a base window's key strokes and focus changes to its handlers in the order the suite's screens
// expect (see TCF_Global_Form7). It watches the whole application, because Qt delivers a key to the
// focused control first and the window must see it before.
class TCF_Global_Form7::Dispatcher : public QObject {
public:
    explicit Dispatcher(TCF_Global_Form7& form);
    ~Dispatcher() override;
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    struct Handlers {
        KeyDownHandler keyDown;
        KeyPressHandler keyPress;
        FocusHandler enter;
        FocusHandler exit;
    };
    Handlers& handlersOf(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsKey(QObject* receiver, const QKeyEvent& event) const;
    void dispatchKey(QWidget* receiver, const QKeyEvent& event);
    void typeCharacter(QChar typed, const QKeyEvent& event);
    void deliver(QWidget* receiver, const QKeyEvent& event, int key, const QString& text);
    void focusEntered(QWidget* widget);

    template <typename Handler> Handler handlerFor(QWidget* widget, Handler Handlers::*kind) const;
    QWidget* focusedWidget() const;

    TCF_Global_Form7& form_;
    std::unordered_map<QWidget*, Handlers> handlers_;
    // The window's focused control: it changes only when another control of the window takes the focus.
    QPointer<QWidget> focused_;
    // Key events this dispatcher is handing to a control's own handling (and their copies) pass unseen.
    int delivering_ = 0;
};
