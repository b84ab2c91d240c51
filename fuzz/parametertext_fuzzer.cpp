// The host's connection text: NAME=value lines, decoded as the module decodes them.
#include "fuzzcheck.h"
#include "module/parametertext.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The same reading written the plain way: split into lines first, then look for the name.
QString plainValue(const QString& text, const QString& name) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : text.split(lineEnd)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && QStringView(line).first(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

} // namespace

// The first byte picks the name: one the module asks for, or (from 4 on) the text up to the first NUL byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString askedNames[] = {QStringLiteral("SERVER NAME"), QStringLiteral("USER NAME"),
                                         QStringLiteral("PASSWORD"), QStringLiteral("DEFAULT COMPANY")};
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QString name;
    QString text;
    if (data[0] < 4) {
        name = askedNames[data[0]];
        text = QString::fromLocal8Bit(rest);
    } else {
        const qsizetype nul = rest.indexOf('\0');
        name = QString::fromLocal8Bit(rest.left(nul < 0 ? 0 : nul));
        text = QString::fromLocal8Bit(rest.mid(nul + 1));
    }

    const QString value = module::parameterValue(text, name);
    FUZZ_CHECK(value == plainValue(text, name));
    FUZZ_CHECK(!value.contains(u'\r') && !value.contains(u'\n'));
    FUZZ_CHECK(value.isEmpty() || text.contains(value));
    // A name holding "=" or a line break can never be a line's name.
    if (name.contains(u'=') || name.contains(u'\r') || name.contains(u'\n'))
        FUZZ_CHECK(value.isEmpty());
    return 0;
}
