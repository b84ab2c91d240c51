#pragma once

#include "platform/readersettings.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace platform {

// The reader's port set-up: port, baud rate (a custom speed when "Custom"), data bits, stop bits, parity and
// flow control. Shown through the dialog seam (ComPort::ShowSetupDialog); it edits a copy of the settings.
// Its controls are named cbPort (editable: the ports found on the machine, or any name), cbBaudRate,
// edtCustomBaudRate, cbDataBits, cbStopBits, cbParity, cbFlowControl.
class ComPortSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit ComPortSetupDialog(const ComPortSettings& settings, QWidget* parent = nullptr);

    // The settings as the controls show them.
    ComPortSettings settings() const;

private:
    QComboBox* port_;
    QComboBox* baudRate_;
    QSpinBox* customBaudRate_;
    QComboBox* dataBits_;
    QComboBox* stopBits_;
    QComboBox* parity_;
    QComboBox* flowControl_;
};

} // namespace platform
