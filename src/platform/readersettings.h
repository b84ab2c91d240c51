#pragma once

#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>

namespace platform {

// Line speeds offered for the reader; Custom takes its speed from ComPortSettings::customBaudRate.
enum class BaudRate : qint32 {
    Custom = 0,
    Br110 = 110,
    Br300 = 300,
    Br600 = 600,
    Br1200 = 1200,
    Br2400 = 2400,
    Br4800 = 4800,
    Br9600 = 9600,
    Br14400 = 14400,
    Br19200 = 19200,
    Br38400 = 38400,
    Br56000 = 56000,
    Br57600 = 57600,
    Br115200 = 115200,
    Br128000 = 128000,
    Br256000 = 256000,
};
enum class DataBits { Five = 5, Six = 6, Seven = 7, Eight = 8 };
enum class StopBits { One, OneAndHalf, Two };
enum class Parity { None, Odd, Even, Mark, Space };
// Custom leaves flow control to settings that are not stored; here it behaves as None.
enum class FlowControl { Hardware, Software, None, Custom };

// The basic settings of the reader's serial port, with the station's defaults: COM1, 9600 baud, 8 data bits,
// 1 stop bit, no parity, no flow control (DTR and RTS lines low, no XON/XOFF).
struct ComPortSettings {
    QString port = QStringLiteral("COM1");
    BaudRate baudRate = BaudRate::Br9600;
    qint32 customBaudRate = 9600; // bits per second, used only when baudRate is Custom
    DataBits dataBits = DataBits::Eight;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flowControl = FlowControl::None;

    // The speed the line runs at.
    qint32 bitsPerSecond() const {
        return baudRate == BaudRate::Custom ? customBaudRate : static_cast<qint32>(baudRate);
    }
    bool operator==(const ComPortSettings&) const = default;
};

// How each setting is spelled in "PORT.INI" and in the set-up dialog, in the order the dialog lists them.
template <typename E> struct Spelling {
    E value;
    QLatin1String text;
};
template <typename E> std::span<const Spelling<E>> spellings();
template <> std::span<const Spelling<BaudRate>> spellings<BaudRate>();
template <> std::span<const Spelling<DataBits>> spellings<DataBits>();
template <> std::span<const Spelling<StopBits>> spellings<StopBits>();
template <> std::span<const Spelling<Parity>> spellings<Parity>();
template <> std::span<const Spelling<FlowControl>> spellings<FlowControl>();

template <typename E> QString toText(E value) {
    for (const auto& s : spellings<E>())
        if (s.value == value)
            return s.text;
    return {};
}

// The setting a text names, ignoring blanks around it and letter case; nothing for an unknown text.
template <typename E> std::optional<E> fromText(QStringView text) {
    const QStringView trimmed = text.trimmed();
    for (const auto& s : spellings<E>())
        if (trimmed.compare(s.text, Qt::CaseInsensitive) == 0)
            return s.value;
    return std::nullopt;
}

} // namespace platform
