#include "platform/portini.h"

#include "platform/error.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The file is handled as bytes so that whatever it holds outside our keys survives a rewrite unchanged,
// whatever its encoding. Names are ASCII; the port name is written as UTF-8 and read as UTF-8 when valid,
// else as Latin-1 (the encoding of a file written by hand on the plant's machine). An editor that saves
// UTF-8 may put a byte-order mark before the first line: it is kept, and read past.

constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

qsizetype byteOrderMarkSize(const QByteArray& text) {
    return text.startsWith(byteOrderMark) ? qsizetype(sizeof byteOrderMark - 1) : 0;
}

struct KeyLine {
    QByteArray key;
    QByteArray value;
};

QByteArray withoutLineEnd(const QByteArray& line) {
    qsizetype n = line.size();
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    return line.left(n);
}

bool endsLine(const QByteArray& line) {
    return line.endsWith('\n');
}

// Lines with their line ends, so that joining them gives the file back.
QList<QByteArray> splitLines(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines << text.mid(start, next - start);
        start = next;
    }
    return lines;
}

std::optional<QByteArray> sectionName(const QByteArray& line) {
    const QByteArray text = withoutLineEnd(line).trimmed();
    const qsizetype close = text.indexOf(']');
    if (!text.startsWith('[') || close < 0)
        return std::nullopt;
    return text.mid(1, close - 1).trimmed();
}

std::optional<KeyLine> keyLine(const QByteArray& line) {
    const QByteArray text = withoutLineEnd(line).trimmed();
    const qsizetype equals = text.indexOf('=');
    if (text.startsWith(';') || text.startsWith('[') || equals <= 0)
        return std::nullopt;
    QByteArray value = text.mid(equals + 1).trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return KeyLine{text.left(equals).trimmed(), value};
}

bool sameName(const QByteArray& a, const char* b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isSection(const QByteArray& line) {
    const auto name = sectionName(line);
    return name && sameName(*name, portIniSection);
}

QString decodeValue(const QByteArray& value) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(value);
    return utf8.hasError() ? QString::fromLatin1(value) : text;
}

// The keys of the first ComPort section in file order, names in upper case (the first of a name counts).
QList<KeyLine> sectionKeys(const QList<QByteArray>& lines) {
    QList<KeyLine> keys;
    bool inside = false;
    for (const QByteArray& line : lines) {
        if (sectionName(line)) {
            if (inside)
                break; // only the first section of that name counts
            inside = isSection(line);
            continue;
        }
        if (inside)
            if (auto key = keyLine(line))
                keys << KeyLine{key->key.toUpper(), key->value};
    }
    return keys;
}

std::optional<QString> valueOf(const QList<KeyLine>& keys, const char* name) {
    const QByteArray wanted = QByteArray(name).toUpper();
    for (const KeyLine& k : keys)
        if (k.key == wanted)
            return decodeValue(k.value);
    return std::nullopt;
}

template <typename E> void readSetting(const QList<KeyLine>& keys, const char* name, E& setting) {
    if (const auto text = valueOf(keys, name))
        if (const auto value = fromText<E>(*text))
            setting = *value;
}

QByteArray readCapped(QFile& file, bool& complete) {
    QByteArray text = file.read(portIniMaxSize);
    complete = file.atEnd();
    return text;
}

std::pair<const char*, QByteArray> keyValue(const char* key, const QString& value) {
    return {key, value.toUtf8()};
}

QList<std::pair<const char*, QByteArray>> keyValues(const ComPortSettings& s) {
    return {keyValue("Port", s.port),
            keyValue("BaudRate", toText(s.baudRate)),
            keyValue("CustomBaudRate", QString::number(s.customBaudRate)),
            keyValue("StopBits", toText(s.stopBits)),
            keyValue("DataBits", toText(s.dataBits)),
            keyValue("Parity", toText(s.parity)),
            keyValue("FlowControl", toText(s.flowControl))};
}

QByteArray lineEndOf(const QList<QByteArray>& lines) {
    for (const QByteArray& line : lines)
        if (endsLine(line))
            return line.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    return "\r\n"; // a new file gets the line ends the settings file has always had
}

QByteArray rewrittenLines(const QByteArray& text, const ComPortSettings& settings) {
    QList<QByteArray> lines = splitLines(text);
    const QByteArray eol = lineEndOf(lines);
    const auto entry = [&](const std::pair<const char*, QByteArray>& kv) {
        return QByteArray(kv.first) + '=' + kv.second + eol;
    };
    const auto keys = keyValues(settings);

    qsizetype header = 0;
    while (header < lines.size() && !isSection(lines[header]))
        ++header;
    if (header == lines.size()) {
        QByteArray out = text;
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += eol;
        if (!out.isEmpty() && !withoutLineEnd(lines.last()).trimmed().isEmpty())
            out += eol;
        out += QByteArray("[") + portIniSection + ']' + eol;
        for (const auto& kv : keys)
            out += entry(kv);
        return out;
    }

    qsizetype end = header + 1;
    while (end < lines.size() && !sectionName(lines[end]))
        ++end;
    QList<bool> written(keys.size(), false);
    qsizetype lastContent = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        if (!withoutLineEnd(lines[i]).trimmed().isEmpty())
            lastContent = i;
        const auto key = keyLine(lines[i]);
        if (!key)
            continue;
        for (qsizetype k = 0; k < keys.size(); ++k) {
            if (!written[k] && sameName(key->key, keys[k].first)) {
                const QByteArray ending = lines[i].mid(withoutLineEnd(lines[i]).size());
                lines[i] = QByteArray(keys[k].first) + '=' + keys[k].second + ending;
                written[k] = true;
                break;
            }
        }
    }
    QList<QByteArray> added;
    for (qsizetype k = 0; k < keys.size(); ++k)
        if (!written[k])
            added << entry(keys[k]);
    if (!added.isEmpty()) {
        if (!endsLine(lines[lastContent]))
            lines[lastContent] += eol;
        for (qsizetype k = 0; k < added.size(); ++k)
            lines.insert(lastContent + 1 + k, added[k]);
    }
    return lines.join();
}

QByteArray rewritten(const QByteArray& text, const ComPortSettings& settings) {
    const qsizetype mark = byteOrderMarkSize(text);
    return text.left(mark) + rewrittenLines(text.mid(mark), settings);
}

// A port name goes into a line of its own: a control character would break the file's lines, or hide what
// the line holds.
void checkPortName(const QString& port) {
    for (const QChar c : port)
        if (c.category() == QChar::Other_Control)
            throw Error(QStringLiteral("O nome da porta serial contém caracteres inválidos."));
}

// Whether the path holds a regular file to read. A link, or a file that another user owns or that group or
// others may write, is refused: the work folder may have been open to all before the module made it its own.
bool trustedFileAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode))
        return false;
    if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw UntrustedPortIni(
            QStringLiteral(
                "O arquivo \"%1\" não é do usuário ou pode ser alterado por outros usuários: não foi "
                "lido.")
                .arg(path));
    return true;
}

void save(const QString& path, const QByteArray& text) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || out.write(text) < 0 ||
        !out.commit())
        throw Error(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(path, out.errorString()));
}

} // namespace

ComPortSettings readPortIni(const QString& path, const ComPortSettings& base) {
    ComPortSettings s = base;
    QFile file(path);
    if (!trustedFileAt(path) || !file.open(QIODevice::ReadOnly))
        return s;
    bool complete = false;
    QByteArray bytes = readCapped(file, complete);
    bytes.remove(0, byteOrderMarkSize(bytes));
    QList<QByteArray> lines = splitLines(bytes);
    if (!complete && !lines.isEmpty() && !endsLine(lines.last()))
        lines.removeLast(); // cut short by the size limit

    const QList<KeyLine> keys = sectionKeys(lines);
    if (const auto port = valueOf(keys, "Port"); port && !port->isEmpty()) { // an empty value names no port
        checkPortName(*port);
        s.port = *port;
    }
    readSetting(keys, "BaudRate", s.baudRate);
    if (s.baudRate == BaudRate::Custom) {
        if (const auto text = valueOf(keys, "CustomBaudRate")) {
            bool ok = false;
            const qint32 rate = text->trimmed().toInt(&ok);
            if (ok && rate > 0)
                s.customBaudRate = rate;
        }
    }
    readSetting(keys, "StopBits", s.stopBits);
    readSetting(keys, "DataBits", s.dataBits);
    readSetting(keys, "Parity", s.parity);
    readSetting(keys, "FlowControl", s.flowControl);
    return s;
}

void writePortIni(const QString& path, const ComPortSettings& settings) {
    checkPortName(settings.port);

    QByteArray text;
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Não foi possível ler \"%1\": %2").arg(path, file.errorString()));
        bool complete = false;
        text = readCapped(file, complete);
        if (!complete)
            throw Error(QStringLiteral("O arquivo \"%1\" é grande demais para ser regravado.").arg(path));
    }

    save(path, rewritten(text, settings));
}

void replacePortIni(const QString& path, const ComPortSettings& settings) {
    checkPortName(settings.port);
    // Removed first: a file of another user cannot be opened for writing, and a link would be written
    // through.
    QFile::remove(path);
    save(path, rewritten(QByteArray(), settings));
}

} // namespace platform
