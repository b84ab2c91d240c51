// The slaughter date typed in its dialog, read against a clock taken from the input too.
#include "fuzzcheck.h"
#include "station/codetext.h"

#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

bool asciiDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// What a date the function answered says about the text it read.
void checkAnswer(const QString& text, const QDate& hoje, const QDate& date) {
    FUZZ_CHECK(date.isValid());
    FUZZ_CHECK(date.year() >= station::primeiroAnoDigitado); // the station's date field holds it as it is
    const QStringList parts = text.split(u'/');
    FUZZ_CHECK(parts.size() == 2 || parts.size() == 3);
    for (const QString& part : parts)
        FUZZ_CHECK(asciiDigits(part)); // the whole text is the date: nothing before, after or between
    FUZZ_CHECK(parts[0].size() <= 2 && parts[1].size() <= 2);
    FUZZ_CHECK(parts[0].toInt() == date.day() && parts[1].toInt() == date.month());
    if (parts.size() == 2) {
        FUZZ_CHECK(date.year() == hoje.year());
    } else if (parts[2].size() == 4) {
        FUZZ_CHECK(date.year() == parts[2].toInt());
    } else {
        FUZZ_CHECK(parts[2].size() == 2);
        FUZZ_CHECK(date.year() % 100 == parts[2].toInt());
        FUZZ_CHECK(date.year() - hoje.year() >= -50 && date.year() - hoje.year() < 50);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Today between the years 357 and 9940: far enough from year 0 that fifty years either side stay
    // positive.
    const QDate hoje = QDate(2000, 1, 1).addDays(input.ConsumeIntegralInRange<qint64>(-600000, 2900000));
    const qint64 offset = input.ConsumeIntegralInRange<qint64>(-40000, 40000);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));

    if (const auto date = station::parseDataDigitada(text, hoje))
        checkAnswer(text, hoje, *date);

    // A date written the ways the short format allows reads back as itself, from the first year typed dates
    // may have on.
    const QDate date = hoje.addDays(offset);
    if (date.year() < station::primeiroAnoDigitado)
        return 0;
    if (date.year() <= 9999) {
        FUZZ_CHECK(station::parseDataDigitada(date.toString(u"dd/MM/yyyy"), hoje) == date);
        FUZZ_CHECK(station::parseDataDigitada(date.toString(u"d/M/yyyy"), hoje) == date);
    }
    if (date.year() == hoje.year())
        FUZZ_CHECK(station::parseDataDigitada(date.toString(u"d/M"), hoje) == date);
    if (date.year() - hoje.year() >= -50 && date.year() - hoje.year() < 50)
        FUZZ_CHECK(station::parseDataDigitada(date.toString(u"dd/MM/yy"), hoje) == date);
    return 0;
}
