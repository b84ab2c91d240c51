#pragma once

// A pseudo-terminal pair playing the serial reader: the station's port opens the slave's path, the test
// writes as the reader on the master. Header only: a test that uses it links the system's util library
// (openpty), as in target_link_libraries(<test> PRIVATE util).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QTest>

#include <cerrno>
#include <climits>
#include <fcntl.h>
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
