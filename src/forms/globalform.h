#pragma once

#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class QFrame;
class QToolBar;

// The suite's base window: a fixed-size top-level window with a white toolbar strip at the top and
// the keyboard handling of the suite's screens.
//
// Keys are dispatched the way the suite's screens expect, not the way Qt delivers them. One key stroke
// is (1) the key going down: FormKeyDown when the key preview is on, then the key-down handler of the
// focused control unless FormKeyDown consumed the key; then, when the stroke carries a character,
// (2) the character: FormKeyPress when the preview is on at that moment, then the key-press handler of
// the control that has the focus at that moment, then that control's own typing. Consuming the key
// going down does not consume its character (consume that in a key-press handler). A key without a
// character that nobody consumed gets the original control's own handling; Delete is such a key. Tab and
// Backtab bypass the handlers and move the focus; Enter on a focused push button clicks it and goes no
// further. A handler that throws stops the rest of its step (the key going down, or the character); the
// character of the stroke is still delivered after an error in the key going down.
//
// Enter and exit handlers run when the window's focused control changes: at once when code moves the
// focus of the active window (the exit handler of the control left, then the enter handler of the one
// entered), and when the window is first activated; not when the window merely loses or regains the
// activation, nor when a popup takes the focus for a while. A control that loses the focus without
// another control of the window taking it (disabled, focus cleared) runs its exit handler when the next
// control is entered.
//
// Every handler runs guarded: an exception it throws goes to handlerFailed (by default shown by
// platform::showError) and the window carries on. Handlers may move the focus, switch the preview and process
// pending messages.
//
// The client area below Panel_ToolBar belongs to the descendant: place controls there by geometry or by
// a layout set on the window whose top margin is Panel_ToolBar's height. A descendant changes the
// window's fixed size with setFixedSize.
class TCF_Global_Form7 : public QWidget {
    Q_OBJECT

public:
    explicit TCF_Global_Form7(QWidget* parent = nullptr);
    ~TCF_Global_Form7() override;

    bool KeyPreview() const;
    void setKeyPreview(bool on);

    // Control handlers. Key codes are Qt::Key values; a handler sets key = 0 to consume it.
    using KeyDownHandler = std::function<void(int& key, Qt::KeyboardModifiers shift)>;
    // Sets key = QChar() to consume the character.
    using KeyPressHandler = std::function<void(QChar& key)>;
    using FocusHandler = std::function<void()>;
    // One handler of each kind per control; a new one replaces the old, an empty one removes it.
    void onKeyDown(QWidget* control, KeyDownHandler handler);
    void onKeyPress(QWidget* control, KeyPressHandler handler);
    void onEnter(QWidget* control, FocusHandler handler); // the control receives the focus
    void onExit(QWidget* control, FocusHandler handler);  // the control loses the focus

    // The two ways a caller opens the window: modally (returns when it is closed or destroyed) or not
    // (returns at once). An error of FormShow is not put in a box then: the window is hidden again and the
    // error is thrown to the caller, who asked for a window that could not start.
    void showModal();
    void showModeless();

    // Runs code of the window as its handlers run: an exception goes to handlerFailed and the window
    // carries on.
    void runGuarded(const std::function<void()>& handler);

protected:
    // Runs only while the key preview is on.
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    // Runs only while the key preview is on. Enter outside a data grid is consumed and moves the focus
    // to the next control in tab order; inside a grid it moves the current column one to the right
    // (from the last to the first) and passes on.
    virtual void FormKeyPress(QChar& key);
    // Runs each time the window is shown, after it was centred and before it is activated. An error it
    // throws reaches the caller of showModal or showModeless; under a plain show() the default error
    // display shows it and the window stays open.
    virtual void FormShow();
    // Tells the operator of an error a handler threw; platform::showError unless a window knows better.
    virtual void handlerFailed(const std::exception& error);
    // Runs once, when the window is first polished: before its first show, or earlier when someone calls
    // ensurePolished(). Nothing here; TCF_Single_Form7 wires its menu in it.
    virtual void FormCreate();

    bool event(QEvent* event) override;

    QWidget* Panel_ToolBar;
    QFrame* Bevel_Panel;
    QWidget* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QWidget* Template_Separator1;
    QWidget* Panel_Separator_1;

private:
    void showOrThrow();

    class Dispatcher;
    friend class Dispatcher;
    std::unique_ptr<Dispatcher> dispatcher_;
    bool keyPreview_ = true;
    bool created_ = false;
    std::function<void()> quitModal_;
    std::exception_ptr* showFailure_ = nullptr; // where FormShow's error goes during showOrThrow
};
