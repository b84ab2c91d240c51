/*
 * Shows messages, input boxes and dialogs through one interface that has a Qt and a scripted
 * implementation. The public calls count a dialog as open and then hand over to the virtual
 * function of the installed implementation. Work given to whenAllClosed waits in a shared list
 * until that count returns to zero, then goes to Qt's event queue. guarded and showError send
 * exceptions down the same path as critical messages. The shared state has no lock, so it belongs
 * to one thread.
 */
#include "platform/dialogs.h"

#include "platform/error.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

#include <utility>
#include <vector>

namespace platform {

namespace {

class WidgetDialogs : public Dialogs {
public:
    void showMessage(QWidget* parent, const QString& caption, const QString& text,
                     MessageIcon icon) override {
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        box.setStandardButtons(QMessageBox::Ok);
        switch (icon) {
        case MessageIcon::None:
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        }
        box.exec();
    }

    bool askText(QWidget* parent, const QString& caption, const QString& prompt, QString& value) override {
        bool ok = false;
        const QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
        // Cancelling leaves the caller's text as it was; value is also the text first shown in the
        // box.
        if (ok)
            value = answer;
        return ok;
    }

    bool runDialog(QDialog& dialog) override { return dialog.exec() == QDialog::Accepted; }
};

// Null selects the Qt dialogs. The pointer is not owned, so whoever installs an object must keep
// it alive until it is replaced.
Dialogs* installed = nullptr;

// Dialogs can nest, hence a depth and not a flag.
int openDialogs = 0;

// If the context is destroyed while the work waits, the pointer turns null and the work is
// dropped.
struct Waiting {
    QPointer<QObject> context;
    std::function<void()> work;
};
std::vector<Waiting> waitingForClose;

void post(const Waiting& waiting) {
    if (waiting.context)
        QMetaObject::invokeMethod(waiting.context, waiting.work, Qt::QueuedConnection);
}

// Counts a dialog open while it is shown; the last one to close releases the work waiting for it.
class OpenDialog {
public:
    OpenDialog() { ++openDialogs; }
    ~OpenDialog() {
        // With two dialogs open, closing the inner one leaves 1 and releases nothing.
        if (--openDialogs > 0)
            return;
        std::vector<Waiting> released;
        // Emptying the shared list first means that work registered from now on belongs to a new
        // round.
        released.swap(waitingForClose);
        for (const Waiting& waiting : released)
            post(waiting);
    }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;
};

} // namespace

void Dialogs::message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) {
    // The guard counts the dialog out even when showMessage throws.
    const OpenDialog open;
    showMessage(parent, caption, text, icon);
}

bool Dialogs::inputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value) {
    const OpenDialog open;
    return askText(parent, caption, prompt, value);
}

bool Dialogs::exec(QDialog& dialog) {
    const OpenDialog open;
    return runDialog(dialog);
}

bool Dialogs::anyOpen() {
    return openDialogs > 0;
}

void Dialogs::whenAllClosed(QObject* context, std::function<void()> work) {
    // Even with no dialog open the work is only queued, so it does not run before this call
    // returns. A null context means it is not run at all.
    Waiting waiting{context, std::move(work)};
    if (openDialogs > 0)
        waitingForClose.push_back(std::move(waiting));
    else
        post(waiting);
}

Dialogs& Dialogs::current() {
    static WidgetDialogs real;
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs* dialogs) {
    installed = dialogs;
}

void showError(const std::exception& error, QWidget* parent) {
    // An Error already carries its text as a QString; for other exceptions what() is read as
    // UTF-8.
    const auto* own = dynamic_cast<const Error*>(&error);
    const QString text = own ? own->message() : QString::fromUtf8(error.what());
    Dialogs::current().message(parent, QApplication::applicationName(), text, MessageIcon::Critical);
}

void guarded(QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // Exceptions not derived from std::exception pass through to the caller.
        showError(e, parent);
    }
}

void ScriptedDialogs::showMessage(QWidget*, const QString& caption, const QString& text, MessageIcon icon) {
    messages << Shown{caption, text, icon};
    // The hook is taken out before it runs, so a message shown from inside it does not start it
    // again. The message is recorded first, so the hook can already see it.
    if (const auto during = std::exchange(duringMessage_, {}))
        during();
}

bool ScriptedDialogs::askText(QWidget*, const QString& caption, const QString&, QString& value) {
    inputCaptions << caption;
    // With no scripted input left, the box counts as cancelled and value stays unchanged.
    if (inputs_.empty())
        return false;
    const Input next = inputs_.front();
    inputs_.pop_front();
    if (next.ok)
        value = next.text;
    return next.ok;
}

bool ScriptedDialogs::runDialog(QDialog& dialog) {
    ++dialogsShown;
    if (dialogs_.empty())
        return false;
    // Removed from the queue before its action runs, so a dialog opened by that action takes the
    // next answer and not this one again.
    DialogAnswer next = std::move(dialogs_.front());
    dialogs_.pop_front();
    if (next.action)
        next.action(dialog);
    return next.accept;
}

} // namespace platform
