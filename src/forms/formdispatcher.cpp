#include "forms/formdispatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The key code of a character a handler typed in place of the one the key stroke carried.
int keyForCharacter(QChar character) {
    switch (character.unicode()) {
    case '\r':
        return Qt::Key_Return;
    case '\b':
        return Qt::Key_Backspace;
    case '\t':
        return Qt::Key_Tab;
    case 0x1b:
        return Qt::Key_Escape;
    default:
        break;
    }
    // Qt's codes of the printable ASCII keys are their upper-case characters.
    const char16_t upper = character.toUpper().unicode();
    return upper >= 0x20 && upper < 0x7f ? static_cast<int>(upper) : static_cast<int>(Qt::Key_unknown);
}

} // namespace

TCF_Global_Form7::Dispatcher::Dispatcher(TCF_Global_Form7& form) : form_(form) {
    QCoreApplication::instance()->installEventFilter(this);
}

TCF_Global_Form7::Dispatcher::~Dispatcher() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

TCF_Global_Form7::Dispatcher::Handlers& TCF_Global_Form7::Dispatcher::handlersOf(QWidget* control) {
    const auto [entry, inserted] = handlers_.try_emplace(control);
    if (inserted)
        connect(control, &QObject::destroyed, this, [this, control] { handlers_.erase(control); });
    return entry->second;
}

// The handler of the given kind for the focus widget: its own, or that of the control that hands its
// focus to it (a composite control whose inner editor holds the focus).
template <typename Handler>
Handler TCF_Global_Form7::Dispatcher::handlerFor(QWidget* widget, Handler Handlers::*kind) const {
    for (QWidget* control = widget; control && control != &form_; control = control->parentWidget()) {
        const auto entry = handlers_.find(control);
        if (entry != handlers_.end() && entry->second.*kind)
            return entry->second.*kind;
        const QWidget* parent = control->parentWidget();
        if (!parent || parent->focusProxy() != control)
            break;
    }
    return {};
}

QWidget* TCF_Global_Form7::Dispatcher::focusedWidget() const {
    QWidget* focus = form_.focusWidget();
    return focus ? focus : &form_;
}

bool TCF_Global_Form7::Dispatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (!ownsKey(watched, key))
            return false;
        key.accept();
        auto* receiver = static_cast<QWidget*>(watched);
        dispatchKey(receiver == &form_ ? focusedWidget() : receiver, key);
        return true;
    }
    case QEvent::FocusIn:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &form_)
            focusEntered(static_cast<QWidget*>(watched));
        return false;
    default:
        return false;
    }
}

bool TCF_Global_Form7::Dispatcher::ownsKey(QObject* receiver, const QKeyEvent& event) const {
    if (!receiver->isWidgetType() || static_cast<QWidget*>(receiver)->window() != &form_)
        return false;
    // A key this dispatcher is delivering, or a copy a control makes of it while handling it.
    if (delivering_ > 0 && !event.spontaneous())
        return false;
    // Tab moves the focus before any handler sees it.
    return event.key() != Qt::Key_Tab && event.key() != Qt::Key_Backtab;
}

void TCF_Global_Form7::Dispatcher::dispatchKey(QWidget* receiver, const QKeyEvent& event) {
    const QPointer<TCF_Global_Form7> alive(&form_);
    const QPointer<QWidget> original(receiver);
    const Qt::KeyboardModifiers shift = event.modifiers();

    // Enter on a focused push button clicks it before any handler sees the key.
    if (auto* button = qobject_cast<QPushButton*>(receiver);
        button && isEnter(event.key()) && (shift & ~Qt::KeypadModifier) == Qt::NoModifier) {
        form_.runGuarded([button] { button->click(); });
        return;
    }

    int key = event.key();
    bool keyDownDone = false;
    form_.runGuarded([&] {
        if (form_.KeyPreview())
            form_.FormKeyDown(key, shift);
        if (key != 0 && original)
            if (const auto handler = handlerFor(original.data(), &Handlers::keyDown))
                handler(key, shift);
        keyDownDone = true;
    });
    if (!alive)
        return;

    // Delete types nothing on the suite's platform, though some keyboards here give it a character.
    const QString text = event.key() == Qt::Key_Delete ? QString() : event.text();
    if (text.isEmpty()) {
        if (keyDownDone && key != 0 && original)
            deliver(original, event, key, {});
        return;
    }
    // The character follows even when the key going down was consumed, as on the suite's platform.
    for (const QChar character : text) {
        typeCharacter(isEnter(event.key()) ? QChar(u'\r') : character, event);
        if (!alive)
            return;
    }
}

void TCF_Global_Form7::Dispatcher::typeCharacter(QChar typed, const QKeyEvent& event) {
    const QPointer<TCF_Global_Form7> alive(&form_);
    QChar character = typed;
    QPointer<QWidget> control;
    bool handled = false;
    form_.runGuarded([&] {
        if (form_.KeyPreview())
            form_.FormKeyPress(character);
        if (character.isNull())
            return;
        control = focusedWidget();
        if (const auto handler = handlerFor(control.data(), &Handlers::keyPress))
            handler(character);
        handled = true;
    });
    if (!alive || !handled || character.isNull() || !control)
        return;
    deliver(control, event, character == typed ? event.key() : keyForCharacter(character),
            QString(character));
}

// Hands a key to the control's own handling, marked so that this dispatcher lets it through.
void TCF_Global_Form7::Dispatcher::deliver(QWidget* receiver, const QKeyEvent& event, int key,
                                           const QString& text) {
    const bool sameKey = key == event.key();
    QKeyEvent copy(QEvent::KeyPress, key, event.modifiers(), sameKey ? event.nativeScanCode() : 0,
                   sameKey ? event.nativeVirtualKey() : 0, event.nativeModifiers(), text,
                   event.isAutoRepeat(), static_cast<quint16>(std::max(event.count(), 1)));
    const QPointer<TCF_Global_Form7> alive(&form_);
    ++delivering_;
    QCoreApplication::sendEvent(receiver, &copy);
    if (alive)
        --delivering_;
}

// The window's focused control changed: the exit handlers of the controls left (innermost first), then
// the enter handlers of the controls entered (outermost first); a container of both is neither.
void TCF_Global_Form7::Dispatcher::focusEntered(QWidget* widget) {
    if (widget == focused_)
        return;
    const QPointer<QWidget> left = focused_;
    focused_ = widget;

    std::vector<QPointer<QWidget>> leaving;
    for (QWidget* w = left; w && w != &form_ && w != widget && !w->isAncestorOf(widget);
         w = w->parentWidget())
        leaving.emplace_back(w);
    std::vector<QPointer<QWidget>> entering;
    for (QWidget* w = widget; w && w != &form_ && w != left && !w->isAncestorOf(left); w = w->parentWidget())
        entering.emplace_back(w);
    std::reverse(entering.begin(), entering.end());

    const QPointer<TCF_Global_Form7> alive(&form_);
    for (const QPointer<QWidget>& control : leaving) {
        if (!alive || focused_ != widget)
            return;
        const auto entry = control ? handlers_.find(control.data()) : handlers_.end();
        if (entry != handlers_.end() && entry->second.exit)
            form_.runGuarded(FocusHandler(entry->second.exit));
    }
    for (const QPointer<QWidget>& control : entering) {
        if (!alive || focused_ != widget)
            return;
        const auto entry = control ? handlers_.find(control.data()) : handlers_.end();
        if (entry != handlers_.end() && entry->second.enter)
            form_.runGuarded(FocusHandler(entry->second.enter));
    }
}
