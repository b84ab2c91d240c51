// "PORT.INI" as whatever bytes the work directory holds: read, then rewritten with the station's settings.
#include "fuzzcheck.h"
#include "platform/error.h"
#include "platform/portini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace platform;

template <typename E> bool spelled(E value) {
    return !toText(value).isEmpty();
}

QByteArray contents(const QString& path) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The file is the harness's own, for its owner only, as the station's work folder keeps it.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In memory when the machine offers it: each input is written and replaced atomically three times.
    static const QString memory = QStringLiteral("/dev/shm");
    static const QTemporaryDir folder((QFileInfo(memory).isWritable() ? memory : QDir::tempPath()) +
                                      QStringLiteral("/portini-fuzz-XXXXXX"));
    static const QString path = folder.filePath(QLatin1String(portIniFileName));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    write(path, bytes);

    const ComPortSettings base;
    ComPortSettings read = base;
    bool untrusted = false;
    try {
        read = readPortIni(path, base);
    } catch (const UntrustedPortIni&) {
        untrusted = true;
    } catch (const Error&) {
        FUZZ_CHECK(bytes.toLower().contains("comport")); // a port name with a control character
    }
    FUZZ_CHECK(!untrusted);
    FUZZ_CHECK(spelled(read.baudRate) && spelled(read.dataBits) && spelled(read.stopBits) &&
               spelled(read.parity) && spelled(read.flowControl));
    FUZZ_CHECK(read.customBaudRate > 0 && !read.port.isEmpty());
    if (!bytes.toLower().contains("comport"))
        FUZZ_CHECK(read == base);

    // Rewriting keeps the file readable as exactly what was written, and a second rewrite changes nothing.
    ComPortSettings station;
    station.port = QStringLiteral("/dev/ttyUSB1");
    station.baudRate = BaudRate::Custom;
    station.customBaudRate = 31250;
    station.dataBits = DataBits::Seven;
    station.stopBits = StopBits::Two;
    station.parity = Parity::Even;
    station.flowControl = FlowControl::Hardware;
    try {
        writePortIni(path, station);
    } catch (const Error&) {
        FUZZ_CHECK(bytes.size() > portIniMaxSize); // the only file it may refuse: one it would cut short
        return 0;
    }
    FUZZ_CHECK(bytes.size() <= portIniMaxSize);
    FUZZ_CHECK(readPortIni(path, base) == station);
    const QByteArray once = contents(path);
    writePortIni(path, station);
    FUZZ_CHECK(contents(path) == once);
    return 0;
}
