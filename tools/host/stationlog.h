#pragma once

#include "logfile.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <optional>

// The host program's station log, for the people who support the line. It turns the station's categories
// on (platform/logcategories.h; QT_LOGGING_RULES still turns any of them off, or on, over that) and takes
// every message of the process, Qt's own included: one line each, with its time, on the standard error and
// in the log file. The same message repeated in a row is held and written once, with its count; so is a
// burst of the same warning of Qt's with different reasons (the database driver's "Unable to free
// statement: ..." for each statement of a lost session), with the first reason and the last. A log file
// that cannot be written leaves the standard error alone, and one line there says why: the log never stops
// the station.
class StationLog {
public:
    // Made after the application object, on its thread.
    explicit StationLog(const QString& folder, LogBounds bounds = {});
    // Writes what it holds and gives Qt's messages back to the handler before it.
    ~StationLog();
    StationLog(const StationLog&) = delete;
    StationLog& operator=(const StationLog&) = delete;

    void install();
    // Writes a message held for its repeats.
    void flush();
    bool toFile() const { return toFile_; }

    // "2026-12-18T05:01:02.345-03:00 warning default: text (repeated 23 times)", and a line break: local
    // time with milliseconds and offset, the level, the category, and the text on one line (its own line
    // breaks become " | "). A burst whose last message differed from its first ends with
    // "(repeated 23 times, the last: <the last one's reason>)".
    static QByteArray line(const QDateTime& time, QtMsgType type, const QString& category,
                           const QString& text, int repeats = 1, const QString& lastText = QString());

private:
    struct Held {
        QDateTime time; // of the first
        QtMsgType type;
        QString category;
        QString text;
        int repeats;
        QString lastText;
    };

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    void take(QtMsgType type, const QString& category, const QString& text);
    void writeHeld();
    void write(const QByteArray& line);

    LogFile file_;
    bool toFile_ = false;
    QRecursiveMutex mutex_;
    std::optional<Held> held_;
    QTimer quiet_; // a message held is written once no repeat came for a moment
    QtMessageHandler previous_ = nullptr;
    bool installed_ = false;
};
