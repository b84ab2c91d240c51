/*
 * Runs a PostgreSQL server of its own, calling a shell script to start and stop it and killing its
 * processes directly for a crash. The constructor starts the server, points the environment
 * variable at it and then builds the template, in that order; the destructor puts the old value
 * back before stopping it. The folder is temporary: the data outlast stop() and crash(), but not
 * the object.
 */
#include "reliability/privateserver.h"

#include "support/testserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <signal.h>

#include <stdexcept>

namespace {

QByteArray procStat(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
}

// The fields of /proc/PID/stat after the command's name (which may hold blanks): state, parent, ...
QList<QByteArray> statFields(const QByteArray& stat) {
    // For "12 (a b) S 7 ..." the cut after the last bracket leaves "S 7 ...", so index 0 is the
    // state and 1 the parent. Empty input has no index 1, which childrenOf() reads as parent 0.
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

// Gone, or dead and waiting to be reaped: either way it holds nothing of the server any more.
bool ended(qint64 pid) {
    const QByteArray stat = procStat(pid);
    return stat.isEmpty() || statFields(stat).value(0) == "Z";
}

QList<qint64> childrenOf(qint64 parent) {
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // Entries that are not numbers are no processes. One that ended since the listing reads as
        // empty and does not match.
        if (number && statFields(procStat(pid)).value(1).toLongLong() == parent)
            children << pid;
    }
    return children;
}

} // namespace

PrivateServer::PrivateServer(Durability durability)
    : folder_(dir_.filePath(QStringLiteral("server"))), durability_(durability),
      sharedServer_(qgetenv("CRONOLOGIA_TEST_SERVER")) {
    start();
    qputenv("CRONOLOGIA_TEST_SERVER", folder_.toLocal8Bit());
    testserver::buildTemplate();
}

PrivateServer::~PrivateServer() {
    qputenv("CRONOLOGIA_TEST_SERVER", sharedServer_);
    try {
        // An exception must not leave a destructor, so a failed stop becomes a warning.
        script({QStringLiteral("stop"), folder_});
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

void PrivateServer::stop() {
    script({QStringLiteral("stop"), folder_, QStringLiteral("--keep")});
}

void PrivateServer::start() {
    QStringList arguments{QStringLiteral("start"), folder_};
    if (durability_ == Durability::Throwaway)
        arguments << QStringLiteral("--throwaway");
    script(arguments);
}

void PrivateServer::crash() {
    QFile lock(QDir(folder_).filePath(QStringLiteral("data/postmaster.pid")));
    if (!lock.open(QIODevice::ReadOnly))
        throw std::runtime_error("no server runs in " + folder_.toStdString());
    // The first line of postmaster.pid is the postmaster's process id.
    const qint64 postmaster = lock.readLine().trimmed().toLongLong();
    // The postmaster stopped first can start no other process, and its stopped processes see nothing of the
    // others' end: the kill finds them as they were at one moment. Each sits in a process group of its own.
    QList<qint64> processes{postmaster};
    ::kill(static_cast<pid_t>(postmaster), SIGSTOP);
    processes << childrenOf(postmaster);
    for (qint64 pid : processes)
        ::kill(static_cast<pid_t>(pid), SIGSTOP);
    // SIGKILL also ends stopped processes, and they get no chance to run any shutdown code.
    for (qint64 pid : processes)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    // One limit of 10 seconds covers all the processes together, as every kill has already been
    // sent.
    const QDeadlineTimer deadline(10000);
    for (qint64 pid : processes) {
        while (!ended(pid)) {
            if (deadline.hasExpired())
                throw std::runtime_error("server process " + std::to_string(pid) + " outlived SIGKILL");
            QThread::msleep(5);
        }
    }
}

int PrivateServer::port() const {
    QFile file(QDir(folder_).filePath(QStringLiteral("port")));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no port in " + folder_.toStdString());
    return file.readAll().trimmed().toInt();
}

void PrivateServer::script(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(CRONOLOGIA_PGSERVER_SCRIPT), arguments);
    // A script that could not be started ends up here too, since waitForFinished() then answers
    // false.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(("pgserver.sh " + arguments.join(u' ') + " failed: ").toStdString() +
                                 process.readAll().toStdString());
}
