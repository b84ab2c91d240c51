#pragma once

#include "platform/readersettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSerialPort;
class QTimer;
class QWidget;

namespace platform {

// The serial port of the badge and label reader. Runs on the thread that created it (the user-interface
// thread): received bytes and state changes are signalled there.
//
// A device error (the reader unplugged, the other end hung up) closes the port: the port is then lost. While
// reopening is on, a lost port is opened again in the background with its current settings, first after
// firstReopenDelayMs and then at doubling intervals up to maxReopenDelayMs, until it opens. Opening, closing
// or setting the port up on request ends the attempts, and so does turning reopening off.
class ComPort : public QObject {
    Q_OBJECT
public:
    static constexpr int firstReopenDelayMs = 500;
    static constexpr int maxReopenDelayMs = 5000;

    explicit ComPort(QObject* parent = nullptr);
    ~ComPort() override;

    const ComPortSettings& settings() const { return settings_; }
    // New settings take effect at the next Open().
    void setSettings(const ComPortSettings& settings) { settings_ = settings; }

    // Reads the basic settings from the section ComPort of the INI file; what the file lacks keeps its
    // current value, and a missing or unreadable file changes nothing.
    void LoadSettings(const QString& iniPath);
    // Writes the basic settings into the INI file; throws platform::Error when it cannot.
    void StoreSettings(const QString& iniPath) const;

    // Opens the device named by the port setting (used as given: "/dev/ttyUSB0", a pty's "/dev/pts/3"; a name
    // without a slash is looked for under /dev) and sets its line up. Throws platform::Error when the device
    // cannot be opened or refuses a setting (a pty refuses parity and other data bits than 8; POSIX has no
    // 1.5 stop bits); the port then stays closed. Does nothing when the port is already open.
    void Open();
    // Closes the port; nothing when it is closed.
    void Close();
    bool Connected() const;

    // Shows the set-up dialog on the current settings through the dialog seam; the settings become the
    // dialog's when it is accepted. Answers whether it was.
    bool ShowSetupDialog(QWidget* parent = nullptr);

    // Whether a lost port is opened again in the background (off at first). Turning it off forgets the loss.
    void setReopenWhenLost(bool on);
    // How long the port has been lost while reopening was on, in milliseconds; -1 when it is not lost.
    qint64 lostForMs() const;

signals:
    void connectionChanged(bool connected);
    // Bytes as they arrive, in order.
    void dataReceived(const QByteArray& bytes);
    // A background attempt to open the lost port failed; the next one is scheduled.
    void reopenFailed();

private:
    void readAvailable();
    void configure();
    void openDevice();
    void closeDevice();
    void lose();
    void endReopen();
    void reopen();

    QSerialPort* serial_;
    ComPortSettings settings_;
    bool reopenWhenLost_ = false;
    QElapsedTimer lostSince_; // valid while the port is lost
    QTimer* reopenTimer_ = nullptr;
    int reopenDelayMs_ = firstReopenDelayMs;
};

} // namespace platform
