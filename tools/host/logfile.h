#pragma once

#include <QByteArray>
#include <QString>

// The station log's file, cronologia-host.log, in a folder of its owner's alone (made 0700 with any folder
// missing above it, an existing one tightened to that; a link, a file or another user's folder is refused).
// Lines are appended; past its bound the file becomes cronologia-host.log.1, the older ones move up to
// .log.<keptFiles>, the oldest is dropped, and a new file is begun. Every file is readable by its owner
// only from its creation. Nothing here throws: what fails answers false, with the reason in error().
struct LogBounds {
    qint64 bytes = 1 << 20; // one MiB a file; a longer line is cut to it
    int keptFiles = 3;      // the rotated files kept besides the current one
};

class LogFile {
public:
    explicit LogFile(QString folder, LogBounds bounds = {});
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool open();
    // One line, its line break included. Another program's rotation (a second host) is followed: the line
    // goes to the file now under the log's name.
    bool append(QByteArray line);
    QString path() const { return path_; }
    QString error() const { return error_; }

private:
    bool fail(const QString& what);
    bool ownFolder();
    bool openFile();
    bool rotate();
    bool stillTheLogFile() const;

    QString folder_;
    QString path_;
    LogBounds bounds_;
    int fd_ = -1;
    QString error_;
};

// $XDG_STATE_HOME/plontari, else ~/.local/state/plontari.
QString stationLogFolder();
