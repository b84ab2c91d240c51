#include "platform/readerport.h"

#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/portini.h"
#include "platform/readerline.h"
#include "platform/readersetupdialog.h"

#include <QPointer>
#include <QSerialPort>
#include <QTimer>

namespace platform {

namespace {

// What QSerialPort keeps of unread input; beyond it the device's own buffer (and flow control) holds back.
constexpr qint64 readBufferSize = 64 * 1024;

QSerialPort::DataBits toSerial(DataBits bits) {
    switch (bits) {
    case DataBits::Five:
        return QSerialPort::Data5;
    case DataBits::Six:
        return QSerialPort::Data6;
    case DataBits::Seven:
        return QSerialPort::Data7;
    case DataBits::Eight:
        break;
    }
    return QSerialPort::Data8;
}

QSerialPort::StopBits toSerial(StopBits bits) {
    switch (bits) {
    case StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case StopBits::Two:
        return QSerialPort::TwoStop;
    case StopBits::One:
        break;
    }
    return QSerialPort::OneStop;
}

QSerialPort::Parity toSerial(Parity parity) {
    switch (parity) {
    case Parity::Odd:
        return QSerialPort::OddParity;
    case Parity::Even:
        return QSerialPort::EvenParity;
    case Parity::Mark:
        return QSerialPort::MarkParity;
    case Parity::Space:
        return QSerialPort::SpaceParity;
    case Parity::None:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::FlowControl toSerial(FlowControl flow) {
    switch (flow) {
    case FlowControl::Hardware:
        return QSerialPort::HardwareControl;
    case FlowControl::Software:
        return QSerialPort::SoftwareControl;
    case FlowControl::None:
    case FlowControl::Custom:
        break;
    }
    return QSerialPort::NoFlowControl;
}

} // namespace

ComPort::ComPort(QObject* parent)
    : QObject(parent), serial_(new QSerialPort(this)), reopenTimer_(new QTimer(this)) {
    serial_->setReadBufferSize(readBufferSize);
    connect(serial_, &QSerialPort::readyRead, this, &ComPort::readAvailable);
    connect(serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // The device went away (unplugged, the other end hung up). Qt reports a hang-up as a read error and
        // then keeps reporting it in a busy loop, so either one closes the port.
        if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
            lose();
    });
    reopenTimer_->setSingleShot(true);
    connect(reopenTimer_, &QTimer::timeout, this, &ComPort::reopen);
}

ComPort::~ComPort() {
    // No signals from a half-destroyed object: just release the device.
    const QSignalBlocker blocker(this);
    serial_->close();
}

void ComPort::LoadSettings(const QString& iniPath) {
    settings_ = readPortIni(iniPath, settings_);
}

void ComPort::StoreSettings(const QString& iniPath) const {
    writePortIni(iniPath, settings_);
}

bool ComPort::Connected() const {
    return serial_->isOpen();
}

void ComPort::Open() {
    endReopen();
    openDevice();
}

void ComPort::openDevice() {
    if (Connected())
        return;
    if (settings_.port.trimmed().isEmpty())
        throw Error(QStringLiteral("Nenhuma porta serial foi informada."));
    serial_->setPortName(settings_.port);
    if (!serial_->open(QIODevice::ReadWrite))
        throw Error(QStringLiteral("Não foi possível abrir a porta serial \"%1\": %2")
                        .arg(settings_.port, serial_->errorString()));
    try {
        configure();
    } catch (...) {
        serial_->close();
        throw;
    }
    emit connectionChanged(true);
}

void ComPort::configure() {
    const auto refused = [this](const QString& setting) {
        return Error(QStringLiteral("A porta serial \"%1\" não aceitou %2.").arg(settings_.port, setting));
    };
    if (!serial_->setBaudRate(settings_.bitsPerSecond()))
        throw refused(QStringLiteral("a velocidade %1").arg(settings_.bitsPerSecond()));
    if (!serial_->setDataBits(toSerial(settings_.dataBits)))
        throw refused(settingPhrase(settings_.dataBits));
    if (!serial_->setParity(toSerial(settings_.parity)))
        throw refused(settingPhrase(settings_.parity));
    if (!serial_->setStopBits(toSerial(settings_.stopBits)))
        throw refused(settingPhrase(settings_.stopBits));
    if (!serial_->setFlowControl(toSerial(settings_.flowControl)))
        throw refused(settingPhrase(settings_.flowControl));
    if (const QString setting = refusedLineSetting(*serial_, settings_); !setting.isEmpty())
        throw refused(setting);

    if (serial_->flowControl() == QSerialPort::NoFlowControl) {
        // Without flow control the reader expects DTR and RTS low. A device without modem lines (a
        // pseudo-terminal, some adapters) cannot set them and has nothing to lower: not an error.
        serial_->setDataTerminalReady(false);
        serial_->setRequestToSend(false);
        serial_->clearError();
    }
}

void ComPort::Close() {
    endReopen();
    closeDevice();
}

void ComPort::closeDevice() {
    if (!Connected())
        return;
    serial_->close();
    emit connectionChanged(false);
}

void ComPort::readAvailable() {
    // A handler may process pending events while it runs; bytes that arrive meanwhile are read here, after
    // it returns, so none wait for the next arrival. The port may be closed or destroyed by a handler.
    const QPointer<ComPort> alive(this);
    while (alive && serial_->isOpen() && serial_->bytesAvailable() > 0)
        emit dataReceived(serial_->readAll());
}

bool ComPort::ShowSetupDialog(QWidget* parent) {
    // The dialog runs an event loop: no attempt may open the port under it with the settings it changes.
    endReopen();
    ComPortSetupDialog dialog(settings_, parent);
    if (!Dialogs::current().exec(dialog))
        return false;
    settings_ = dialog.settings();
    return true;
}

} // namespace platform
