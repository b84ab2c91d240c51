/*
 * Prepares a folder holding the database, the module's settings and the login of a demo, and
 * points the host at them. prepareDemo first secures the folder, then looks for the three files:
 * with none there they are made, with all there the data is moved to today, and a partial set is
 * refused. Both good paths end the same way, with the login read back from the credentials file
 * into the options and the settings path put in the environment. Errors of the suite library are
 * turned into HostError, so callers have one type to catch.
 */
#include "demo.h"

#include "modulelibrary.h"
#include "platform/error.h"
#include "suitedb/demo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDatabaseFile = QStringLiteral("cronologia.db");
const QString kSettingsFile = QStringLiteral("cronologia.ini");
const QString kCredentialsFile = QStringLiteral("credentials");
// The demo data is generated for this company, and prepareDemo selects it unless the command line
// named another.
constexpr qint64 kDemoCompany = 1;
constexpr int kRolePasswordLength = 29; // as the suite issues them

// Each character is drawn on its own from the system's random source. bounded(36) answers 0 to 35,
// so the index stays within the 36 letters and digits, none of which needs quoting in an INI file.
QString randomText(int length) {
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(static_cast<qsizetype>(
            QRandomGenerator::system()->bounded(static_cast<quint32>(alphabet.size()))));
    return text;
}

// Reads errno at the moment of the call, so it must come before anything else that may overwrite
// it.
QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A new file that only its owner can read and write; an existing one (or a link) is refused.
void writeOwnerOnly(const QString& path, const QByteArray& content) {
    // O_EXCL fails when the name is taken, even by a dangling link, and the mode is given at
    // creation, so there is no moment at which others could open the file.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw HostError(QStringLiteral("cannot create %1: %2").arg(path, systemReason()));
    // A short write counts as a failure too. The result is kept in a variable so that the
    // descriptor is closed before anything is thrown.
    const bool written =
        ::write(fd, content.constData(), static_cast<size_t>(content.size())) == content.size();
    ::close(fd);
    if (!written)
        throw HostError(QStringLiteral("cannot write %1").arg(path));
}

// The folder holds the database with its password hashes, the role password and the login: it is made for
// its owner only, and one that exists is tightened to that. A link, a file or another user's folder is
// refused rather than used.
void ownFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is let through because the name may be the folder of an earlier run; the open below
    // decides what it really is.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        throw HostError(QStringLiteral("cannot create the folder %1: %2").arg(path, systemReason()));
    // Owner, mode and fchmod all go through this descriptor, not the path, so they concern one and
    // the same folder even if the name is changed meanwhile.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw HostError(QStringLiteral("the demo folder %1 cannot be used (%2); it must be a folder, not a "
                                       "link or a file")
                            .arg(path, systemReason()));
    struct stat st {};
    const bool owned = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    // fchmod is tried only on a folder of this user that has group or other bits: 0755 becomes
    // 0700, while 0700 is left untouched.
    const bool ownerOnly = owned && ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0 || ::fchmod(fd, S_IRWXU) == 0);
    ::close(fd);
    if (!owned)
        throw HostError(QStringLiteral("the demo folder %1 belongs to another user").arg(path));
    if (!ownerOnly)
        throw HostError(QStringLiteral("cannot make the demo folder %1 private to its owner").arg(path));
}

void makeDemo(const QDir& dir) {
    const suitedb::Credentials credentials{QStringLiteral("OPERADOR"), randomText(24),
                                           randomText(kRolePasswordLength)};
    // The database comes first and the credentials last. If the settings cannot be written after
    // the database was made, the next start finds an incomplete folder and refuses it.
    try {
        suitedb::DemoOptions demo;
        // The same credentials go into the database and the two files below; the login and the
        // role password work only while they agree.
        demo.credentials = credentials;
        demo.company = kDemoCompany;
        suitedb::generateDemo(dir.filePath(kDatabaseFile), demo);
    } catch (const platform::Error& e) {
        throw HostError(QStringLiteral("cannot make the demo database: %1").arg(e.message()));
    }
    writeOwnerOnly(dir.filePath(kSettingsFile),
                   QStringLiteral("[Database]\nDriver=QSQLITE\nRolePassword=%1\n")
                       .arg(credentials.rolePassword)
                       .toUtf8());
    writeOwnerOnly(dir.filePath(kCredentialsFile), QStringLiteral("[Demo]\nUser=%1\nPassword=%2\n")
                                                       .arg(credentials.user, credentials.password)
                                                       .toUtf8());
}

// The station looks up today's carcasses: a demo made on an earlier day is brought to today, so that its
// badges are found again.
void bringToToday(const QString& database) {
    try {
        suitedb::moveDemoToToday(database, QDate::currentDate());
    } catch (const platform::Error& e) {
        throw HostError(QStringLiteral("cannot bring the demo database to today: %1").arg(e.message()));
    }
}

} // namespace

void prepareDemo(const QString& folder, HostOptions& options) {
    const QDir dir(QDir(folder).absolutePath());
    // Must precede the checks below: it creates a missing folder, which then holds none of the
    // three files and so gets a new demo.
    ownFolder(dir.path());
    // The files are only useful as a set. With the credentials alone deleted this gives true,
    // true, false and an error, since a newly drawn password would not match the existing
    // database.
    const bool database = QFileInfo::exists(dir.filePath(kDatabaseFile));
    const bool settings = QFileInfo::exists(dir.filePath(kSettingsFile));
    const bool credentials = QFileInfo::exists(dir.filePath(kCredentialsFile));
    if (!database && !settings && !credentials)
        makeDemo(dir);
    else if (!database || !settings || !credentials)
        throw HostError(
            QStringLiteral("the demo folder %1 is incomplete; remove it to make a new one").arg(dir.path()));
    else
        bringToToday(dir.filePath(kDatabaseFile));

    // A demo just made is read back as well, so a new and an existing one hand over their login by
    // the same path.
    const QSettings login(dir.filePath(kCredentialsFile), QSettings::IniFormat);
    options.database = dir.filePath(kDatabaseFile);
    options.user = login.value(QStringLiteral("Demo/User")).toString();
    options.password = login.value(QStringLiteral("Demo/Password")).toString();
    if (!options.companyGiven)
        options.company = kDemoCompany;
    // Changes the environment of the whole process, replacing a value set by the user. It has to
    // happen before the module reads its settings; runStation calls prepareDemo before it loads
    // the module.
    qputenv("CRONOLOGIA_CONFIG", QFile::encodeName(dir.filePath(kSettingsFile)));
}
