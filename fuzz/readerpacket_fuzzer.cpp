// The reader's packet splitter fed as a serial port feeds it: the bytes arrive in pieces cut where the input
// says, with the port closed and the terminator changed between pieces. Every packet must be the one a plain
// reading of the whole stream gives, every packet too long must be reported once in its place, and the
// unfinished packet must stay within its bound.
#include "fuzzcheck.h"
#include "platform/readerpacket.h"
#include "platform/readerport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <vector>

namespace {

using platform::ComDataPacket;

// What the splitter signals, in order: a packet, or nothing for a packet too long.
using Delivery = std::vector<std::optional<QString>>;

// The plain reading: the stream since the last reset cut at each terminator; a packet longer than the bound
// is dropped whole and reported as soon as the stream shows it too long. Without a terminator each arrival is
// a packet.
class Model {
public:
    void reset(const QByteArray& terminator) {
        terminator_ = terminator;
        stream_.clear();
        dropping_ = false;
    }
    void reset() { reset(terminator_); }

    void receive(const QByteArray& bytes, Delivery& packets) {
        if (terminator_.isEmpty()) {
            packets.push_back(QString::fromLatin1(bytes));
            return;
        }
        qsizetype from = std::max<qsizetype>(0, stream_.size() - terminator_.size() + 1);
        stream_ += bytes;
        for (qsizetype end; (end = stream_.indexOf(terminator_, from)) >= 0; from = 0) {
            if (!dropping_)
                packets.push_back(end <= ComDataPacket::MaxPacketSize
                                      ? std::optional(QString::fromLatin1(stream_.left(end)))
                                      : std::nullopt);
            dropping_ = false;
            stream_.remove(0, end + terminator_.size());
        }
        // Past the bound only the tail that may start a terminator matters: keep the model small as well.
        if (stream_.size() > ComDataPacket::MaxPacketSize + terminator_.size() - 1) {
            if (!dropping_)
                packets.push_back(std::nullopt);
            dropping_ = true;
            stream_ = stream_.right(terminator_.size() - 1);
        }
    }

private:
    QByteArray terminator_;
    QByteArray stream_;
    bool dropping_ = false;
};

QByteArray terminatorFrom(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return "\r"; // the station's
    case 1:
        return "\r\n";
    case 2:
        return {}; // every arrival is a packet
    default: {
        const std::string bytes = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, 3));
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    platform::ComPort port;
    ComDataPacket splitter(&port);
    Delivery got;
    QObject::connect(&splitter, &ComDataPacket::Packet,
                     [&](const QString& packet) { got.push_back(packet); });
    QObject::connect(&splitter, &ComDataPacket::Overflow, [&] { got.push_back(std::nullopt); });
    Model model;
    Delivery expected;

    QByteArray terminator = terminatorFrom(input);
    splitter.setTerminator(QString::fromLatin1(terminator));
    model.reset(terminator);
    qsizetype fed = 0;
    while (input.remaining_bytes() > 0) {
        const int step = input.ConsumeIntegralInRange(0, 9);
        if (step == 8) {
            emit port.connectionChanged(false);
            model.reset();
        } else if (step == 9) {
            terminator = terminatorFrom(input);
            splitter.setTerminator(QString::fromLatin1(terminator));
            model.reset(terminator);
        } else {
            const std::string bytes =
                input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, step == 7 ? 16 : 64));
            QByteArray piece(bytes.data(), static_cast<qsizetype>(bytes.size()));
            // A long run of the same bytes reaches the bound from a short input.
            if (step == 7 && fed < 1024 * 1024)
                piece = piece.repeated(input.ConsumeIntegralInRange(1, 600));
            fed += piece.size();
            emit port.dataReceived(piece);
            model.receive(piece, expected);
        }
        // The packet itself, and at most what may be the start of its terminator.
        FUZZ_CHECK(splitter.bufferedBytes() <=
                   ComDataPacket::MaxPacketSize + std::max<qsizetype>(0, terminator.size() - 1));
        FUZZ_CHECK(got == expected);
    }
    return 0;
}
