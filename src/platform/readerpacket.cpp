#include "platform/readerpacket.h"

#include "platform/readerport.h"

#include <QPointer>

namespace platform {

ComDataPacket::ComDataPacket(ComPort* port, QObject* parent) : QObject(parent) {
    connect(port, &ComPort::dataReceived, this, &ComDataPacket::receive);
    connect(port, &ComPort::connectionChanged, this, [this](bool connected) {
        if (!connected)
            clear();
    });
}

void ComDataPacket::setTerminator(const QString& terminator) {
    terminator_ = terminator.toLatin1();
    clear();
}

void ComDataPacket::clear() {
    partial_.clear();
    discarding_ = false;
}

void ComDataPacket::receive(const QByteArray& bytes) {
    if (terminator_.isEmpty()) {
        ready_.emplace_back(QString::fromLatin1(bytes));
        deliver();
        return;
    }
    partial_ += bytes;
    for (;;) {
        const qsizetype end = partial_.indexOf(terminator_);
        if (end < 0)
            break;
        if (end > MaxPacketSize && !discarding_)
            ready_.emplace_back(std::nullopt); // too long, and ended within one arrival
        else if (!discarding_)
            ready_.emplace_back(QString::fromLatin1(partial_.constData(), end));
        discarding_ = false;
        partial_.remove(0, end + terminator_.size());
    }
    // The last bytes may be the start of a terminator split across arrivals: they do not count as the
    // packet's.
    if (!discarding_ && partial_.size() > MaxPacketSize + terminator_.size() - 1) {
        discarding_ = true;
        ready_.emplace_back(std::nullopt);
    }
    if (discarding_) // keep only what may be the start of a terminator split across arrivals
        partial_.remove(0, std::max<qsizetype>(0, partial_.size() - (terminator_.size() - 1)));
    deliver();
}

void ComDataPacket::deliver() {
    // A handler may process pending events, and so receive more bytes before it returns: packets wait in one
    // queue and whoever delivers takes them from its front, which keeps arrival order at any depth.
    const QPointer<ComDataPacket> alive(this);
    while (alive && !ready_.empty()) {
        const std::optional<QString> packet = ready_.front();
        ready_.pop_front();
        if (packet)
            emit Packet(*packet);
        else
            emit Overflow();
    }
}

} // namespace platform
