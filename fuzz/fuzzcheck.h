#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A property every input must keep: a broken one aborts, which libFuzzer records as a crash with its input.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);            \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace fuzz {

// Text as it can reach the product: the first byte picks how the rest reads, Latin-1 (the reader's bytes),
// UTF-8 (the local encoding) or UTF-16 (any QString, lone surrogates included).
inline QString textFrom(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return {};
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    switch (data[0] % 3) {
    case 0:
        return QString::fromLatin1(rest, length);
    case 1:
        return QString::fromUtf8(rest, length);
    default: {
        QString text(length / 2, Qt::Uninitialized);
        std::memcpy(text.data(), rest, static_cast<std::size_t>(text.size()) * sizeof(char16_t));
        return text;
    }
    }
}

} // namespace fuzz
