/*
 * Takes Qt's messages through the installed handler, formats each as one line and writes it to the
 * standard error and the log file. On the timer's thread a message is first held, so that repeats
 * only raise its count; the held line is written when a different message arrives, when the timer
 * fires or when the object is destroyed. A mutex guards the held message and the writing.
 */
#include "stationlog.h"

#include "platform/logcategories.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

// Long enough for a burst of warnings to end, short enough for someone watching the standard error.
constexpr int kQuietMs = 300;

// Qt's handler is a plain function without an object, so handle() finds the installed log here.
StationLog* current = nullptr;

QString levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("debug");
    case QtInfoMsg:
        return QStringLiteral("info");
    case QtWarningMsg:
        return QStringLiteral("warning");
    case QtCriticalMsg:
        return QStringLiteral("critical");
    case QtFatalMsg:
        return QStringLiteral("fatal");
    }
    return QStringLiteral("unknown");
}

// Builds the offset by hand: -10800 s is -180 minutes, so the sign is '-' and 180 gives 03:00. The
// sign comes off first so that division and remainder stay positive.
QString isoTime(const QDateTime& time) {
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int minutes = std::abs(offsetMinutes);
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + (offsetMinutes < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}

// Turns tabs and other control characters into spaces but keeps line breaks for the replacement,
// so "a\r\n\r\n  b" gives "a | b".
QString oneLine(const QString& text) {
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = text;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control && c != u'\r' && c != u'\n')
            c = u' ';
    return line.trimmed().replace(lineBreaks, QStringLiteral(" | "));
}

const QString kReasonAfter = QStringLiteral(": ");

// Qt's warnings say what failed, then after a colon why: "Unable to free statement: no connection to the
// server". The station's own events are folded only when they are the same to the letter.
QString failureOf(const QString& category, const QString& text) {
    // An empty answer means no folding by failure; take() then compares whole texts.
    if (category.startsWith(QLatin1String("cronologia.")) || !text.contains(kReasonAfter))
        return QString();
    return text.section(kReasonAfter, 0, 0);
}

} // namespace

StationLog::StationLog(const QString& folder, LogBounds bounds) : file_(folder, bounds) {
    toFile_ = file_.open();
    quiet_.setSingleShot(true);
    QObject::connect(&quiet_, &QTimer::timeout, [this] { flush(); });
}

StationLog::~StationLog() {
    flush();
    if (installed_) {
        qInstallMessageHandler(previous_);
        current = nullptr;
    }
}

void StationLog::install() {
    current = this;
    previous_ = qInstallMessageHandler(handle);
    installed_ = true;
    QLoggingCategory::setFilterRules(QStringLiteral("cronologia.*.info=true\ncronologia.*.warning=true"));
    if (!toFile_)
        qCWarning(platform::logHost).noquote()
            << QStringLiteral("the station log goes to the standard error only: ") + file_.error();
}

QByteArray StationLog::line(const QDateTime& time, QtMsgType type, const QString& category,
                            const QString& text, int repeats, const QString& lastText) {
    QString line =
        isoTime(time) + u' ' + levelName(type) + u' ' + category + QStringLiteral(": ") + oneLine(text);
    if (repeats > 1 && (lastText.isEmpty() || lastText == text))
        line += QStringLiteral(" (repeated %1 times)").arg(repeats);
    else if (repeats > 1)
        line += QStringLiteral(" (repeated %1 times, the last: %2)")
                    .arg(repeats)
                    .arg(oneLine(lastText.section(kReasonAfter, 1)));
    return line.toUtf8() + '\n';
}

void StationLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QString category = QString::fromUtf8(context.category ? context.category : "default");
    if (current)
        current->take(type, category, text);
}

void StationLog::take(QtMsgType type, const QString& category, const QString& text) {
    // The mutex is recursive, so a message logged by this same thread during a write can come back
    // in here without a deadlock.
    const QMutexLocker lock(&mutex_);
    const QDateTime now = QDateTime::currentDateTime();
    const QString failure = failureOf(category, text);
    if (held_ && held_->type == type && held_->category == category &&
        (held_->text == text || (!failure.isEmpty() && failure == failureOf(category, held_->text)))) {
        // The timer is not restarted: the wait counts from the first message, so a long burst
        // comes out in portions, each with its count.
        ++held_->repeats;
        held_->lastText = text;
        return;
    }
    // What was held goes out first, which keeps the lines in the order of arrival.
    writeHeld();
    // Only the thread of the timer can wait for repeats; a fatal message ends the process at once.
    if (type == QtFatalMsg || QThread::currentThread() != quiet_.thread()) {
        write(line(now, type, category, text));
        return;
    }
    held_ = Held{now, type, category, text, 1, QString()};
    quiet_.start(kQuietMs);
}

void StationLog::flush() {
    const QMutexLocker lock(&mutex_);
    writeHeld();
}

void StationLog::writeHeld() {
    if (!held_)
        return;
    // Copied out and cleared before the write, so that a message arriving from within it does not
    // find and write the same one again.
    const Held held = *held_;
    held_.reset();
    write(line(held.time, held.type, held.category, held.text, held.repeats, held.lastText));
}

void StationLog::write(const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    if (!toFile_ || file_.append(text))
        return;
    // Cleared first, so later lines skip the file; the reason goes straight to the standard error,
    // not through the handler.
    toFile_ = false;
    const QByteArray why =
        line(QDateTime::currentDateTime(), QtWarningMsg, QStringLiteral("cronologia.host"),
             QStringLiteral("the station log goes to the standard error only from now: ") + file_.error());
    std::fwrite(why.constData(), 1, static_cast<size_t>(why.size()), stderr);
}
