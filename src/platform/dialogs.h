#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <exception>
#include <functional>

class QDialog;
class QObject;
class QWidget;

namespace platform {

enum class MessageIcon { None, Information, Warning, Critical };

// The seam through which every dialog of the system is shown, so that tests answer them without a person.
// A modal dialog runs an event loop of its own, so reader packets and timers go on arriving while one is
// open; the seam counts the open dialogs so that such work can wait until the operator answered.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with a single OK button.
    void message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon);
    // A text input box; answers false on Cancel. `value` holds the default and receives the answer.
    bool inputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value);
    // Any other modal dialog built by the caller; answers true when it was accepted.
    bool exec(QDialog& dialog);

    static Dialogs& current();
    // Replaces the dialogs in use (nullptr restores the real ones); the caller keeps ownership.
    static void install(Dialogs* dialogs);

    // Whether a dialog shown through the seam is open now.
    static bool anyOpen();
    // Runs `work` on the event loop once no dialog is open (at once, queued, when none is); dropped when
    // `context` is destroyed first.
    static void whenAllClosed(QObject* context, std::function<void()> work);

protected:
    virtual void showMessage(QWidget* parent, const QString& caption, const QString& text,
                             MessageIcon icon) = 0;
    virtual bool askText(QWidget* parent, const QString& caption, const QString& prompt, QString& value) = 0;
    virtual bool runDialog(QDialog& dialog) = 0;
};

// The platform's default error display for event handlers: the error's message in a box.
void showError(const std::exception& error, QWidget* parent = nullptr);

// Runs an event handler; an error it raises goes to the default error display instead of the event loop.
void guarded(QWidget* parent, const std::function<void()>& handler);

// Dialogs answered by a script, for tests: records what was shown and answers from queues.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString caption;
        QString text;
        MessageIcon icon;
    };
    ScriptedDialogs() { install(this); }
    ~ScriptedDialogs() override { install(nullptr); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Next answers of inputQuery: a text, or cancel.
    void answerInput(const QString& text) { inputs_.push_back(Input{true, text}); }
    void cancelInput() { inputs_.push_back(Input{false, {}}); }
    // Next answer of exec(): an action on the dialog before it is answered (may be empty), and accept or not.
    void answerDialog(bool accept, std::function<void(QDialog&)> action = {}) {
        dialogs_.push_back(DialogAnswer{accept, std::move(action)});
    }

    // Runs while the next message box is open, as events the operator does not wait for would.
    void duringNextMessage(std::function<void()> action) { duringMessage_ = std::move(action); }

    QList<Shown> messages;     // every message box, in order
    QStringList inputCaptions; // caption of every input box, in order
    int dialogsShown = 0;

protected:
    void showMessage(QWidget*, const QString& caption, const QString& text, MessageIcon icon) override;
    bool askText(QWidget*, const QString& caption, const QString& prompt, QString& value) override;
    bool runDialog(QDialog& dialog) override;

private:
    struct Input {
        bool ok;
        QString text;
    };
    struct DialogAnswer {
        bool accept;
        std::function<void(QDialog&)> action;
    };
    std::deque<Input> inputs_;
    std::deque<DialogAnswer> dialogs_;
    std::function<void()> duringMessage_;
};

} // namespace platform
