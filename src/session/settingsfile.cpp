/*
 * Reads a small file that only its owner may access and looks up keys in its INI text.
 * readSettingsFile checks the file by its path, opens it, checks the opened file again and returns
 * the raw bytes. iniValue works on those bytes alone, so a caller can look up several keys from
 * one reading. A file that cannot be used throws platform::Error, while a missing key is an empty
 * optional for the caller to judge.
 */
#include "session/settingsfile.h"

#include "platform/error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace session {

namespace {

constexpr qint64 kMaxSettingsSize = 64 * 1024;

[[noreturn]] void fail(const QString& message) {
    throw platform::Error(message);
}

// Reads errno, so it has to be called before anything else can overwrite the failed call's code.
QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void checkOwnerOnly(const struct stat& st, const QString& path) {
    if (!S_ISREG(st.st_mode))
        fail(QStringLiteral("O arquivo de configuração do módulo não é um arquivo comum: %1").arg(path));
    if (st.st_uid != ::geteuid())
        fail(QStringLiteral("O arquivo de configuração do módulo pertence a outro usuário: %1").arg(path));
    // Any group or other bit is enough to refuse: 0640 fails and is shown in octal as 640, while
    // 0600 and 0400 pass.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        fail(QStringLiteral("O arquivo de configuração do módulo guarda uma senha e não pode ser acessível "
                            "a outros usuários (permissões %1; use chmod 600): %2")
                 .arg(st.st_mode & 0777, 3, 8, QChar(u'0'))
                 .arg(path));
}

// Closes the descriptor on every way out, also when a check or readAll throws. Copying is disabled
// because two owners would close the same number twice. A negative descriptor from a failed open
// is accepted and not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

QByteArray readAll(int fd, const QString& path) {
    QByteArray text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return text;
        if (n < 0) {
            // A signal interrupted the read before any data came; nothing is lost by reading
            // again.
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Não foi possível ler o arquivo de configuração do módulo %1: %2")
                     .arg(path, systemReason()));
        }
        // Tested before appending, so the text never outgrows the limit; exactly 65536 bytes still
        // pass.
        if (text.size() + n > kMaxSettingsSize)
            fail(QStringLiteral("O arquivo de configuração do módulo é grande demais (mais de %1 KiB): %2")
                     .arg(kMaxSettingsSize / 1024)
                     .arg(path));
        text.append(buffer, n);
    }
}

// Without the quotes and without a comment after it.
QByteArray valueText(QByteArray value) {
    value = value.trimmed();
    // A quoted value ends at the next quote and the rest of the line is dropped, so "a;b" in
    // quotes keeps its semicolon. There are no escapes, and without a closing quote the rest of
    // the line is taken.
    if (value.startsWith('"')) {
        const qsizetype close = value.indexOf('"', 1);
        return close < 0 ? value.mid(1) : value.mid(1, close - 1);
    }
    // Unquoted, the first semicolon starts a comment: QPSQL ; server gives QPSQL.
    const qsizetype comment = value.indexOf(';');
    return (comment < 0 ? value : value.left(comment)).trimmed();
}

bool sameName(const QByteArray& text, QStringView name) {
    return QString::fromUtf8(text.trimmed()).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

QByteArray readSettingsFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT)
            fail(QStringLiteral("Arquivo de configuração do módulo não encontrado: %1").arg(path));
        fail(QStringLiteral("Não foi possível ler o arquivo de configuração do módulo %1: %2")
                 .arg(path, systemReason()));
    }
    checkOwnerOnly(st, path);
    // O_NONBLOCK keeps the open from waiting if the path has meanwhile become a FIFO, and
    // O_CLOEXEC keeps the descriptor out of programs this process starts.
    const FileDescriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        fail(QStringLiteral("Não foi possível ler o arquivo de configuração do módulo %1: %2")
                 .arg(path, systemReason()));
    // The path may name another file since the first check; fstat describes the one that will
    // really be read.
    if (::fstat(file.get(), &st) != 0)
        fail(QStringLiteral("Não foi possível ler o arquivo de configuração do módulo %1: %2")
                 .arg(path, systemReason()));
    checkOwnerOnly(st, path);
    return readAll(file.get(), path);
}

std::optional<QString> iniValue(const QByteArray& text, QStringView section, QStringView key) {
    std::optional<QString> found;
    bool inSection = false;
    const QByteArray byteOrderMark("\xEF\xBB\xBF"); // left by editors that write UTF-8 that way
    for (const QByteArray& rawLine : (text.startsWith(byteOrderMark) ? text.mid(3) : text).split('\n')) {
        // Trimming also removes the carriage return of files with Windows line ends.
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // A header without its closing bracket matches no section, so the keys below it are
            // skipped until the next header.
            inSection = close > 0 && sameName(line.mid(1, close - 1), section);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // The search goes on after a match, so the last of repeated keys wins. Only the first
        // equals sign splits the line; later ones belong to the value.
        if (inSection && equals > 0 && sameName(line.left(equals), key))
            found = QString::fromUtf8(valueText(line.mid(equals + 1)));
    }
    return found;
}

} // namespace session
