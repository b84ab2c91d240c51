// Trimming a code read or typed: blanks and control characters around it, or the control characters only.
#include "fuzzcheck.h"
#include "station/codetext.h"

namespace {

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}
bool isBlankOrControl(QChar c) {
    return c.isSpace() || isControl(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString code = fuzz::textFrom(data, size);
    const QString trimmed = station::trimCode(code);
    const QString stripped = station::stripControlCharacters(code);

    FUZZ_CHECK(trimmed.isEmpty() ||
               (!isBlankOrControl(trimmed.front()) && !isBlankOrControl(trimmed.back())));
    FUZZ_CHECK(stripped.isEmpty() || (!isControl(stripped.front()) && !isControl(stripped.back())));
    // Only the ends go: both are pieces of the code, the trimmed one inside the stripped one.
    FUZZ_CHECK(code.contains(stripped) && stripped.contains(trimmed));
    FUZZ_CHECK(code.trimmed().contains(trimmed));
    FUZZ_CHECK(station::trimCode(trimmed) == trimmed);
    FUZZ_CHECK(station::stripControlCharacters(stripped) == stripped);
    FUZZ_CHECK(station::trimCode(stripped) == trimmed);
    FUZZ_CHECK(station::trimCode(code.trimmed()) == trimmed);
    // What the ends lose is blanks and control characters only: nothing else goes.
    qsizetype kept = 0;
    for (const QChar c : code)
        kept += isBlankOrControl(c) ? 0 : 1;
    qsizetype keptTrimmed = 0;
    for (const QChar c : trimmed)
        keptTrimmed += isBlankOrControl(c) ? 0 : 1;
    FUZZ_CHECK(kept == keptTrimmed);
    return 0;
}
