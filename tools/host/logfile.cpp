/*
 * Keeps a bounded, private log on disk. open() secures the folder and then opens the file;
 * append() writes one line, first making sure that the descriptor still belongs to the log's name
 * and that the line fits, else rotating. All of them share fd_, which is -1 while no file is open,
 * and error_, which holds the last reason. Ownership and modes are checked on open descriptors,
 * not on names.
 */
#include "logfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFileName = QStringLiteral("cronologia-host.log");

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

QString stationLogFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state) + QStringLiteral("/plontari");
}

// path_ is built from folder_, which works because folder_ is declared first. cleanPath drops a
// trailing slash, so that O_NOFOLLOW judges the last name itself.
LogFile::LogFile(QString folder, LogBounds bounds)
    : folder_(QDir::cleanPath(folder)), path_(folder_ + u'/' + kFileName), bounds_(bounds) {}

LogFile::~LogFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Answers false so that a failed step can record its reason and leave in one statement. It adds
// the text of errno, so failures that are not a system call's set error_ themselves.
bool LogFile::fail(const QString& what) {
    error_ = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool LogFile::open() {
    return ownFolder() && openFile();
}

bool LogFile::ownFolder() {
    // The folders missing above it are made as the folder is, for the owner only.
    QStringList missing;
    // Walks up to the first folder that exists. With /home/a/.local present and the log in
    // /home/a/.local/state/plontari, the list becomes state, then plontari: prepend puts the
    // outermost first, the order mkdir needs.
    for (QString folder = folder_; !QFileInfo::exists(folder) && folder != QDir::rootPath();
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    // EEXIST is no failure: another process may have made the folder since the check.
    for (const QString& folder : missing)
        if (::mkdir(native(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return fail(QStringLiteral("cannot make the folder %1").arg(folder));
    const int fd = ::open(native(folder_).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("cannot use the folder %1").arg(folder_));
    struct stat st {};
    const bool owned = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    const bool ownerOnly = owned && ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0 || ::fchmod(fd, S_IRWXU) == 0);
    ::close(fd);
    if (!owned) {
        error_ = QStringLiteral("the folder %1 belongs to another user").arg(folder_);
        return false;
    }
    if (!ownerOnly)
        return fail(QStringLiteral("cannot make the folder %1 private to its owner").arg(folder_));
    return true;
}

bool LogFile::openFile() {
    // After a rotation the old descriptor still points to the renamed file, so it is closed before
    // the name is opened again.
    if (fd_ >= 0)
        ::close(fd_);
    // O_APPEND puts each write at the current end of the file, even when two hosts share the log.
    // The mode counts only when the file is created here.
    fd_ = ::open(native(path_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                 S_IRUSR | S_IWUSR);
    if (fd_ < 0)
        return fail(QStringLiteral("cannot open %1").arg(path_));
    struct stat st {};
    // A device, a pipe or another user's file is refused.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd_);
        // Marks the log as closed, so the next append tries to open it again.
        fd_ = -1;
        error_ = QStringLiteral("%1 is not a file of this user").arg(path_);
        return false;
    }
    // A file made before by another program may be open to others.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd_, S_IRUSR | S_IWUSR) != 0)
        return fail(QStringLiteral("cannot make %1 private to its owner").arg(path_));
    return true;
}

// Compares device and inode, which together identify a file. A deleted or renamed log makes this
// false, and lstat looks at a link itself and not at its target.
bool LogFile::stillTheLogFile() const {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd_, &open) == 0 && ::lstat(native(path_).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool LogFile::rotate() {
    // Goes from the oldest down, so no file is overwritten before it has moved. With three kept
    // files: .2 becomes .3, .1 becomes .2, the log becomes .1; the former .3 is replaced and so
    // dropped.
    for (int i = bounds_.keptFiles; i >= 1; --i) {
        const QString older = path_ + u'.' + QString::number(i);
        const QString newer = i == 1 ? path_ : path_ + u'.' + QString::number(i - 1);
        // A file missing from the chain (a first rotation) leaves nothing to move.
        if (::rename(native(newer).constData(), native(older).constData()) != 0 && errno != ENOENT)
            return fail(QStringLiteral("cannot rotate %1").arg(newer));
    }
    // With no files to keep the loop does nothing, and the current file is emptied in place.
    if (bounds_.keptFiles <= 0 && ::ftruncate(fd_, 0) != 0)
        return fail(QStringLiteral("cannot empty %1").arg(path_));
    return openFile();
}

bool LogFile::append(QByteArray line) {
    if (fd_ < 0 && !openFile())
        return false;
    // The cut leaves room for the line break: with a bound of 100, a line of 150 bytes becomes 99
    // bytes and the break.
    if (line.size() > bounds_.bytes) {
        line.truncate(bounds_.bytes - 1);
        line.append('\n');
    }
    // Must come before the size is read, or the bound would be checked against a file that another
    // host has already rotated away.
    if (!stillTheLogFile() && !openFile())
        return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return fail(QStringLiteral("cannot read the size of %1").arg(path_));
    // With a bound of 1000 and 950 bytes in the file, a line of 50 still fits and one of 60
    // rotates. An empty file is not rotated, as that would gain no room.
    if (st.st_size > 0 && st.st_size + line.size() > bounds_.bytes && !rotate())
        return false;
    // The whole line goes out in one call, and a short write counts as a failure.
    const ssize_t written = ::write(fd_, line.constData(), static_cast<size_t>(line.size()));
    if (written != line.size())
        return fail(QStringLiteral("cannot write %1").arg(path_));
    return true;
}
