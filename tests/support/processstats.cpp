/*
 * Reads and resets the kernel's figures for the running process through files under /proc/self.
 */
#include "support/processstats.h"

#include <QDir>
#include <QFile>

namespace processstats {

// The field must include its colon: "VmRSS:" on the line "VmRSS:   5120 kB" leaves "5120 kB",
// hence 5120. Without it the rest starts with ":" and converts to 0.
qint64 statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLongLong();
    }
    return -1;
}

void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

int openFileDescriptors() {
    // Listing the folder opens one descriptor of its own while it reads.
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                .size()) -
           1;
}

} // namespace processstats
