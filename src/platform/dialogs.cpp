#include "platform/dialogs.h"

#include "platform/error.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {

namespace {

class WidgetDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) override {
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

    bool inputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value) override {
        bool ok = false;
        const QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = answer;
        return ok;
    }

    bool exec(QDialog& dialog) override { return dialog.exec() == QDialog::Accepted; }
};

Dialogs* installed = nullptr;

} // namespace

Dialogs& Dialogs::current() {
    static WidgetDialogs real;
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs* dialogs) { installed = dialogs; }

void showError(const std::exception& error, QWidget* parent) {
    const auto* own = dynamic_cast<const Error*>(&error);
    const QString text = own ? own->message() : QString::fromUtf8(error.what());
    Dialogs::current().message(parent, QApplication::applicationName(), text, MessageIcon::Critical);
}

void guarded(QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        showError(e, parent);
    }
}

void ScriptedDialogs::message(QWidget*, const QString& caption, const QString& text, MessageIcon icon) {
    messages << Shown{caption, text, icon};
}

bool ScriptedDialogs::inputQuery(QWidget*, const QString& caption, const QString&, QString& value) {
    inputCaptions << caption;
    if (inputs_.empty())
        return false;
    const Input next = inputs_.front();
    inputs_.pop_front();
    if (next.ok)
        value = next.text;
    return next.ok;
}

bool ScriptedDialogs::exec(QDialog& dialog) {
    ++dialogsShown;
    if (dialogs_.empty())
        return false;
    DialogAnswer next = std::move(dialogs_.front());
    dialogs_.pop_front();
    if (next.action)
        next.action(dialog);
    return next.accept;
}

} // namespace platform
