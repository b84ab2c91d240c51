#pragma once

// A station as the line runs it, driven from outside: its own session on an existing suite database file,
// its own work folder (TMPDIR) with "PORT.INI" naming a pseudo-terminal that plays the reader, dialogs
// answered by a script, and the real window, shown and active. Codes go in as reader packets, the operator's
// part as real key strokes at the focused control. Used by the benchmark and the reliability tests; a
// program using it links the system's util library (openpty).

#include "platform/dialogs.h"
#include "support/pseudoterminal.h"
#include "support/sessionfixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <memory>

class TF_ClassificacaoCronologia;
namespace suitedb {
struct Credentials;
}

// Waits, processing events, until the condition holds; false after the deadline.
template <typename Condition> bool waitFor(Condition condition, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Key strokes at the control that has the focus, as the operator gives them (nothing without a focus).
void typeKeys(const QString& text);
void pressKey(Qt::Key key);

class StationDriver {
public:
    // Opens the session (company 1 by default) on the database a SERVER NAME names, on the engine's driver,
    // and shows the window; throws platform::Error when the window does not become active or does not reach
    // its waiting state. A program that is not a test with engine rows names its engine.
    StationDriver(const QString& serverName, const suitedb::Credentials& credentials, qint64 company = 1,
                  Engine engine = currentEngine());
    ~StationDriver();
    StationDriver(const StationDriver&) = delete;
    StationDriver& operator=(const StationDriver&) = delete;

    TF_ClassificacaoCronologia& window() { return *window_; }
    platform::ScriptedDialogs dialogs;
    session::TGlobal_Library& library() { return session_->library(); }

    void setDataAbate(const QDate& date);

    enum class Read { Found, NotFound, NoAnswer };
    // The reader sends the code; answers when the record is shown with the age field focused, or the
    // station said it found nothing.
    Read read(const QByteArray& code);
    // Age code typed at the focused age field, then Enter.
    void typeAge(const QString& code);
    // F12, then waits for the screen to be cleared for the next carcass (saved, or failed with its box).
    bool confirm();
    // True when the screen holds no record and waits for the next code.
    bool waiting() const;

private:
    QTemporaryDir work_;
    QByteArray savedTmpdir_;
    bool hadTmpdir_;
    PseudoTerminal reader_;
    std::unique_ptr<SessionFixture> session_;
    std::unique_ptr<TF_ClassificacaoCronologia> window_;
};
