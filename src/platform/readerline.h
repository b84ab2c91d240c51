#pragma once

#include "platform/readersettings.h"

#include <QString>

class QSerialPort;

namespace platform {

// How an error names a setting the device did not take ("7 bits de dados", "a paridade Even").
QString settingPhrase(DataBits bits);
QString settingPhrase(Parity parity);
QString settingPhrase(StopBits bits);
QString settingPhrase(FlowControl flow);

// Reads the open device's line set-up back and names the first setting it did not take ("7 bits de dados"),
// or answers an empty text when it took them all. Needed because a driver may accept a setting and keep its
// own (a pseudo-terminal stays at 8 bits without parity) and because POSIX has no 1.5 stop bits although the
// serial port layer reports success for them.
QString refusedLineSetting(QSerialPort& serial, const ComPortSettings& wanted);

} // namespace platform
