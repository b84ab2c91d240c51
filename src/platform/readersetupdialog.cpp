/*
 * Lets the user edit a copy of the port settings. The constructor fills the controls from the
 * settings it is given, and settings() builds a new value from whatever they show, whether or not
 * the dialog was accepted; ComPort::ShowSetupDialog takes that value only after acceptance.
 */
#include "platform/readersetupdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace platform {

namespace {

// Each item carries its enumerator as a number, so reading the choice back depends on neither text
// nor position: Br9600 sits at index 7 with data 9600.
template <typename E> QComboBox* choices(QWidget* parent, const char* name, E current) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const auto& s : spellings<E>())
        box->addItem(s.text, static_cast<int>(s.value));
    box->setCurrentIndex(box->findData(static_cast<int>(current)));
    return box;
}

// E must be the type the box was filled with, as nothing checks it. Without a selection the data
// reads as 0, which for BaudRate means Custom.
template <typename E> E chosen(const QComboBox* box) {
    return static_cast<E>(box->currentData().toInt());
}

} // namespace

ComPortSetupDialog::ComPortSetupDialog(const ComPortSettings& settings, QWidget* parent)
    : QDialog(parent), port_(new QComboBox(this)), baudRate_(choices(this, "cbBaudRate", settings.baudRate)),
      customBaudRate_(new QSpinBox(this)), dataBits_(choices(this, "cbDataBits", settings.dataBits)),
      stopBits_(choices(this, "cbStopBits", settings.stopBits)),
      parity_(choices(this, "cbParity", settings.parity)),
      flowControl_(choices(this, "cbFlowControl", settings.flowControl)) {
    setWindowTitle(QStringLiteral("Configuração do Leitor"));

    port_->setObjectName(QStringLiteral("cbPort"));
    port_->setEditable(true);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        port_->addItem(info.portName());
    // The current port stays selectable when the machine does not list it, for example when
    // unplugged. The match is on the exact text, so "/dev/ttyUSB0" gets its own item beside a
    // listed "ttyUSB0".
    if (port_->findText(settings.port) < 0)
        port_->addItem(settings.port);
    port_->setCurrentIndex(port_->findText(settings.port));

    customBaudRate_->setObjectName(QStringLiteral("edtCustomBaudRate"));
    // The range comes before the value: under the spin box's default maximum of 99, a speed of
    // 9600 would be cut to 99.
    customBaudRate_->setRange(1, std::numeric_limits<qint32>::max());
    customBaudRate_->setValue(settings.customBaudRate);
    // Set by hand once, because the baud rate was selected before the connection below existed.
    customBaudRate_->setEnabled(settings.baudRate == BaudRate::Custom);
    connect(baudRate_, &QComboBox::currentIndexChanged, this,
            [this] { customBaudRate_->setEnabled(chosen<BaudRate>(baudRate_) == BaudRate::Custom); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Porta"), port_);
    form->addRow(QStringLiteral("Velocidade"), baudRate_);
    form->addRow(QStringLiteral("Velocidade personalizada"), customBaudRate_);
    form->addRow(QStringLiteral("Bits de dados"), dataBits_);
    form->addRow(QStringLiteral("Bits de parada"), stopBits_);
    form->addRow(QStringLiteral("Paridade"), parity_);
    form->addRow(QStringLiteral("Controle de fluxo"), flowControl_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Every field is filled from a control; one added to ComPortSettings without a control here would
// fall back to its default on acceptance. The custom speed is returned even while its box is
// disabled.
ComPortSettings ComPortSetupDialog::settings() const {
    ComPortSettings s;
    s.port = port_->currentText().trimmed();
    s.baudRate = chosen<BaudRate>(baudRate_);
    s.customBaudRate = customBaudRate_->value();
    s.dataBits = chosen<DataBits>(dataBits_);
    s.stopBits = chosen<StopBits>(stopBits_);
    s.parity = chosen<Parity>(parity_);
    s.flowControl = chosen<FlowControl>(flowControl_);
    return s;
}

} // namespace platform
