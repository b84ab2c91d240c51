#pragma once

// A pseudo-terminal pair playing the serial reader: the station's port opens the slave's path, the test
// writes as the reader on the master. Header only: a test that uses it links the system's util library
// (openpty), as in target_link_libraries(<test> PRIVATE util).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <unistd.h>

class PseudoTerminal {
public:
    PseudoTerminal() {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            return;
        char name[PATH_MAX] = {};
        if (::ptsname_r(master_, name, sizeof name) == 0)
            path_ = QString::fromLocal8Bit(name);
        // Non-blocking, so that a long write lets the port read in between instead of filling the terminal.
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal() {
        closeMaster();
        if (slave_ >= 0)
            ::close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The slave's path ("/dev/pts/N"); empty when no pair could be made.
    const QString& path() const { return path_; }

    // Writes everything as the reader would, processing events while the terminal is full.
    bool send(const QByteArray& bytes) {
        qsizetype done = 0;
        QDeadlineTimer deadline(10000);
        while (done < bytes.size() && !deadline.hasExpired()) {
            const ssize_t n =
                ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            else
                QTest::qWait(1);
        }
        return done == bytes.size();
    }

    // Hangs up the reader's side, as a reader unplugged.
    void closeMaster() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

// A reader under a fixed name, as udev names a USB adapter (/dev/serial/by-id/...): a link to the slave of
// the pseudo-terminal plugged in now. A pseudo-terminal whose master side was closed cannot be opened again,
// so plugging in opens a new pair and moves the name to it, as a new device node appears for an adapter
// plugged back in.
class PluggableReader {
public:
    explicit PluggableReader(const QString& name) : name_(name) { plugIn(); }
    PluggableReader(const PluggableReader&) = delete;
    PluggableReader& operator=(const PluggableReader&) = delete;

    const QString& name() const { return name_; }
    bool plugged() const { return terminal_ && !terminal_->path().isEmpty() && QFile::exists(name_); }

    // Hangs the reader's side up and takes its name away.
    void unplug() {
        terminal_->closeMaster();
        QFile::remove(name_);
    }
    bool plugIn() {
        terminal_ = std::make_unique<PseudoTerminal>();
        QFile::remove(name_);
        return !terminal_->path().isEmpty() && QFile::link(terminal_->path(), name_);
    }
    bool send(const QByteArray& bytes) { return terminal_->send(bytes); }

private:
    QString name_;
    std::unique_ptr<PseudoTerminal> terminal_;
};
