#pragma once

#include "forms/globalform.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QStringList>

// A base window whose form-level handlers and control handlers write what they see to one log.
class ProbeForm : public TCF_Global_Form7 {
public:
    QStringList log;
    // Extra behaviour of the form-level handlers, run after they logged.
    KeyDownHandler formKeyDown;
    KeyPressHandler formKeyPress;
    int shown = 0;
    int created = 0;

    static QString keyName(int key) { return QKeySequence(key).toString(); }
    static QString charName(QChar key) { return key == u'\r' ? QStringLiteral("CR") : QString(key); }

    QLineEdit* addEdit(const QString& name, QWidget* parent = nullptr) {
        auto* edit = new QLineEdit(parent ? parent : this);
        edit->setObjectName(name);
        edit->setGeometry(10 + 110 * editCount_++, 50, 100, 22);
        return edit;
    }

    // Logs every key-down, key-press, enter and exit of the control.
    void watch(QWidget* control) {
        const QString name = control->objectName();
        onKeyDown(control,
                  [this, name](int& key, Qt::KeyboardModifiers) { log << name + " down " + keyName(key); });
        onKeyPress(control, [this, name](QChar& key) { log << name + " press " + charName(key); });
        onEnter(control, [this, name] { log << name + " enter"; });
        onExit(control, [this, name] { log << name + " exit"; });
    }

    using TCF_Global_Form7::focusNextPrevChild;

protected:
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override {
        log << "form down " + keyName(key);
        if (formKeyDown)
            formKeyDown(key, shift);
    }
    void FormKeyPress(QChar& key) override {
        log << "form press " + charName(key);
        if (formKeyPress)
            formKeyPress(key);
        TCF_Global_Form7::FormKeyPress(key);
    }
    void FormShow() override { ++shown; }
    void FormCreate() override { ++created; }

private:
    int editCount_ = 0;
};
