#include "session/serverhelpers.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// The work directory is the user's temporary folder plus "PLONTARI/". On Linux the temporary folder
// ($TMPDIR, else /tmp) is usually shared by every user, so the folder is created for its owner only, and
// one that belongs to someone else, or is not a plain folder (a link, a file), is not used: the module then
// falls back to "TULKO/" in the user's own cache folder. The same fallback serves when there is no
// temporary folder or its path is too long for the suite (260 characters). Nothing here reports an error:
// a folder that cannot be made still gives its path, and the caller's file access fails later.
namespace session {

namespace {

constexpr qsizetype kMaxTempPath = 260;

QString withSlash(QString path) {
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// The user's temporary folder, ending in "/"; empty when there is none to use.
QString temporaryFolder() {
    QString temp = qEnvironmentVariable("TMPDIR");
    if (temp.isEmpty() || QDir::isRelativePath(temp))
        temp = QStringLiteral("/tmp");
    temp = withSlash(QDir::cleanPath(temp));
    if (temp.size() > kMaxTempPath || !QFileInfo(temp).isDir())
        return {};
    return temp;
}

// Makes the folder (its parents as needed) for this user only; answers whether it is a folder of this user
// that nobody else can change.
bool makeOwnFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    QDir().mkpath(parent);
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(native.constData(), S_IRWXU) != 0)
        return false;
    return true;
}

QString fallbackFolder() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return withSlash(QDir::cleanPath(cache)) + QStringLiteral("TULKO/");
}

} // namespace

QString DiretorioTrabalho() {
    const QString temp = temporaryFolder();
    if (!temp.isEmpty()) {
        const QString path = temp + QStringLiteral("PLONTARI/");
        if (makeOwnFolder(path))
            return path;
    }
    const QString fallback = fallbackFolder();
    makeOwnFolder(fallback);
    return fallback;
}

} // namespace session
