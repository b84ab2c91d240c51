/*
 * Drives a real station window from outside: codes enter through a pseudo-terminal, ages and
 * confirmation as key strokes, and the outcome is read off the message line and the focus. Since
 * the station answers through the event loop, each step polls with waitFor, which processes events
 * until its condition holds or 5 seconds pass.
 */
#include "support/stationdriver.h"

#include "platform/error.h"
#include "session/serverhelpers.h"
#include "station/classificacaocronologia.h"
#include "suitedb/schema.h"
#include "support/controls.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

void typeKeys(const QString& text) {
    if (QWidget* w = QApplication::focusWidget())
        QTest::keyClicks(w, text);
}

void pressKey(Qt::Key key) {
    if (QWidget* w = QApplication::focusWidget())
        QTest::keyClick(w, key);
}

StationDriver::StationDriver(const QString& serverName, const suitedb::Credentials& credentials,
                             qint64 company, Engine engine)
    : savedTmpdir_(qgetenv("TMPDIR")), hadTmpdir_(qEnvironmentVariableIsSet("TMPDIR")) {
    if (reader_.path().isEmpty())
        throw platform::Error(QStringLiteral("No pseudo-terminal for the reader"));
    // Must precede the DiretorioTrabalho() call below, so that PORT.INI lands in this driver's own
    // folder.
    qputenv("TMPDIR", QFile::encodeName(work_.path()));
    session_ = std::make_unique<SessionFixture>(serverName, credentials, QString::number(company), engine);
    session_->connect();
    QFile ini(session::DiretorioTrabalho() + QStringLiteral("PORT.INI"));
    if (!ini.open(QIODevice::WriteOnly) ||
        ini.write("[ComPort]\r\nPort=" + reader_.path().toLocal8Bit() + "\r\n") < 0)
        throw platform::Error(QStringLiteral("Cannot write PORT.INI"));
    ini.close();
    // Created only now, with the session connected and PORT.INI naming the reader's terminal.
    window_ = std::make_unique<TF_ClassificacaoCronologia>();
    window_->show();
    if (!QTest::qWaitForWindowActive(window_.get()))
        throw platform::Error(QStringLiteral("The station window did not become active"));
    if (!waitFor([&] { return waiting(); }))
        throw platform::Error(QStringLiteral("The station did not get ready"));
}

// The window goes before the session it works on, and TMPDIR comes back once both are gone.
StationDriver::~StationDriver() {
    window_.reset();
    session_.reset();
    if (hadTmpdir_)
        qputenv("TMPDIR", savedTmpdir_);
    else
        qunsetenv("TMPDIR");
}

void StationDriver::setDataAbate(const QDate& date) {
    window_->setDataAbate(date);
}

bool StationDriver::waiting() const {
    return window_->road().RegistroAbate.idRegistroAbate.isNull() &&
           window_->mensagem().startsWith(QStringLiteral("Aguardando"));
}

// NoAnswer covers both a failed send and a timeout. Found needs the focus as well as the message,
// because typeAge sends its keys to whatever control is focused.
StationDriver::Read StationDriver::read(const QByteArray& code) {
    // The station clears its message line at every read; clearing it first keeps an earlier "not found"
    // from being taken for this read's answer.
    window_->setMensagem(QString());
    if (!reader_.send(code + '\r'))
        return Read::NoAnswer;
    Read answer = Read::NoAnswer;
    waitFor([&] {
        const QString m = window_->mensagem();
        if (m == QStringLiteral("Por Favor informe a Idade!") &&
            QApplication::focusWidget() == control<QLineEdit>(window_.get(), "edtIdade"))
            answer = Read::Found;
        else if (m == QStringLiteral("Crachá Não Encontrado!") ||
                 m == QStringLiteral("Etiqueta Não Encontrada!"))
            answer = Read::NotFound;
        return answer != Read::NoAnswer;
    });
    return answer;
}

void StationDriver::typeAge(const QString& code) {
    typeKeys(code);
    pressKey(Qt::Key_Return);
}

// waitFor tests its condition before processing events, so a screen already cleared by the key
// stroke returns true at once.
bool StationDriver::confirm() {
    pressKey(Qt::Key_F12);
    return waitFor([&] { return waiting(); });
}
