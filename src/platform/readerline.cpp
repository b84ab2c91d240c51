/*
 * Words serial settings for error messages and, on Unix, finds the first one an open device did
 * not keep by comparing its termios flags with the wanted values. Data bits are checked first,
 * then parity, then stop bits; flow control is not compared.
 */
#include "platform/readerline.h"

#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace platform {

QString settingPhrase(DataBits bits) {
    return QStringLiteral("%1 bits de dados").arg(toText(bits));
}
QString settingPhrase(Parity parity) {
    return QStringLiteral("a paridade %1").arg(toText(parity));
}
QString settingPhrase(StopBits bits) {
    return QStringLiteral("%1 bits de parada").arg(toText(bits));
}
QString settingPhrase(FlowControl flow) {
    return QStringLiteral("o controle de fluxo %1").arg(toText(flow));
}

#ifdef Q_OS_UNIX

QString refusedLineSetting(QSerialPort& serial, const ComPortSettings& wanted) {
    // Answered without reading the device, as CSTOPB can only tell one stop bit from two.
    if (wanted.stopBits == StopBits::OneAndHalf)
        return settingPhrase(wanted.stopBits);
    termios line{};
    if (::tcgetattr(static_cast<int>(serial.handle()), &line) != 0)
        return {}; // nothing to compare with; the driver accepted every setting

    const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // Turns 5 to 8 data bits into an index from 0 to 3: 7 gives 2, which is CS7.
    const auto bits = static_cast<std::size_t>(wanted.dataBits) - 5;
    if ((line.c_cflag & CSIZE) != sizes[bits])
        return settingPhrase(wanted.dataBits);

    const bool parityOn = (line.c_cflag & PARENB) != 0;
    const bool odd = (line.c_cflag & PARODD) != 0;
    // For a parity other than none, odd or even, only its being switched on is checked.
    const bool parityHeld = wanted.parity == Parity::None   ? !parityOn
                            : wanted.parity == Parity::Odd  ? parityOn && odd
                            : wanted.parity == Parity::Even ? parityOn && !odd
                                                            : parityOn;
    if (!parityHeld)
        return settingPhrase(wanted.parity);

    if (((line.c_cflag & CSTOPB) != 0) != (wanted.stopBits == StopBits::Two))
        return settingPhrase(wanted.stopBits);
    return {};
}

#else

// Elsewhere the serial port layer reports a refused setting itself.
QString refusedLineSetting(QSerialPort&, const ComPortSettings&) {
    return {};
}

#endif

} // namespace platform
