#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <optional>

namespace platform {

class ComPort;

// Splits what a ComPort receives into packets ended by a terminator (the station uses a carriage return) and
// signals each packet without its terminator, one signal per packet, in arrival order, on the port's thread.
// There is no start marker and no fixed size. Bytes are read as Latin-1 (the reader's ANSI text).
//
// The unfinished packet is bounded: once it exceeds MaxPacketSize bytes it is dropped, and so is everything
// up to and including the next terminator (a packet that long is no code a reader sends); the packet after
// that terminator arrives whole. Each dropped packet is signalled once, as soon as it is known to be too
// long, in its place among the packets, so that a read never vanishes without a trace. Closing the port
// drops an unfinished packet too, so bytes from before a close are never glued to a packet read after it.
class ComDataPacket : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype MaxPacketSize = 4096;

    explicit ComDataPacket(ComPort* port, QObject* parent = nullptr);

    QString terminator() const { return QString::fromLatin1(terminator_); }
    // A Latin-1 text; changing it drops an unfinished packet. With no terminator every arrival of bytes is a
    // packet.
    void setTerminator(const QString& terminator);

    // Bytes held of the unfinished packet: at most MaxPacketSize, plus what may be the start of a terminator.
    qsizetype bufferedBytes() const { return partial_.size(); }

signals:
    void Packet(const QString& text);
    // A packet longer than MaxPacketSize was dropped.
    void Overflow();

private:
    void receive(const QByteArray& bytes);
    void clear();
    void deliver();

    QByteArray terminator_;
    QByteArray partial_;
    bool discarding_ = false;
    std::deque<std::optional<QString>> ready_; // nothing: a packet that was too long
};

} // namespace platform
