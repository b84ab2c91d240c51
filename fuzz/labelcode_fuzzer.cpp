// The label barcode as a label station reads it: the packet's control characters go, then it is decoded.
#include "fuzzcheck.h"
#include "station/codetext.h"
#include "station/labelcode.h"

namespace {

bool sameLabel(const std::optional<station::LabelCode>& a, const std::optional<station::LabelCode>& b) {
    if (!a || !b)
        return !a && !b;
    return a->sequencia == b->sequencia && a->dataAbate == b->dataAbate;
}

bool asciiDigits(QStringView text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The label in its plainest form: twelve digits.
QString encoded(const station::LabelCode& label) {
    const QDate& d = label.dataAbate;
    return QStringLiteral("%1%2%3%4")
        .arg(label.sequencia, 4, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString packet = fuzz::textFrom(data, size);
    if (station::trimCode(packet).isEmpty())
        return 0; // a blank packet is no label
    const QString code = station::stripControlCharacters(packet);
    const auto label = station::decodificaEtiqueta(code);

    FUZZ_CHECK(sameLabel(label, station::decodificaEtiqueta(code.left(12))));
    if (label) {
        FUZZ_CHECK(label->sequencia >= 0 && label->sequencia <= 9999);
        FUZZ_CHECK(label->dataAbate.isValid() && label->dataAbate != QDate(1899, 12, 30));
        FUZZ_CHECK(label->dataAbate.year() >= 1 && label->dataAbate.year() <= 9999);
        FUZZ_CHECK(asciiDigits(code.mid(4, 8)));
        FUZZ_CHECK(sameLabel(label, station::decodificaEtiqueta(encoded(*label))));
    }
    // Read as a label station reads it: either reading of the code, never a third; the code as it came
    // when it has no leading blank; nothing when its two readings differ.
    const auto lida = station::leEtiqueta(code);
    QStringView semBrancos(code);
    while (!semBrancos.isEmpty() && semBrancos.front().isSpace())
        semBrancos = semBrancos.sliced(1);
    const auto outra = semBrancos.size() >= 12 ? station::decodificaEtiqueta(semBrancos.toString()) : label;
    if (label && outra && !sameLabel(label, outra))
        FUZZ_CHECK(!lida);
    else
        FUZZ_CHECK(sameLabel(lida, label ? label : outra));
    // Twelve digits that form a calendar date always read.
    if (code.size() >= 12 && asciiDigits(code.first(12))) {
        const QDate date(code.mid(8, 4).toInt(), code.mid(6, 2).toInt(), code.mid(4, 2).toInt());
        if (date.isValid() && date != QDate(1899, 12, 30))
            FUZZ_CHECK(sameLabel(label, station::LabelCode{code.first(4).toInt(), date}));
    }
    return 0;
}
