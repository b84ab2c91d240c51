#include "platform/error.h"
#include "platform/logcategories.h"
#include "platform/readerport.h"

#include <QSerialPort>
#include <QTimer>

#include <algorithm>

// Opening a lost port again. A reader unplugged for a minute costs a dozen failed opens, not a busy loop:
// the attempts back off, and only one is ever scheduled.

namespace platform {

void ComPort::setReopenWhenLost(bool on) {
    reopenWhenLost_ = on;
    if (!on)
        endReopen();
}

qint64 ComPort::lostForMs() const {
    return lostSince_.isValid() ? lostSince_.elapsed() : -1;
}

void ComPort::lose() {
    if (!Connected())
        return;
    qCWarning(logReader).noquote()
        << QStringLiteral("reader port %1 lost: %2").arg(settings_.port, serial_->errorString());
    closeDevice();
    if (!reopenWhenLost_)
        return;
    lostSince_.start();
    reopenDelayMs_ = firstReopenDelayMs;
    reopenTimer_->start(reopenDelayMs_);
}

void ComPort::endReopen() {
    lostSince_.invalidate();
    if (reopenTimer_)
        reopenTimer_->stop();
}

void ComPort::reopen() {
    try {
        openDevice();
        qCInfo(logReader).noquote() << QStringLiteral("reader port %1 back after %2 s")
                                           .arg(settings_.port)
                                           .arg(static_cast<double>(lostSince_.elapsed()) / 1000.0, 0, 'f',
                                                1);
        lostSince_.invalidate();
    } catch (const Error&) {
        reopenDelayMs_ = std::min(2 * reopenDelayMs_, maxReopenDelayMs);
        reopenTimer_->start(reopenDelayMs_);
        emit reopenFailed();
    }
}

} // namespace platform
