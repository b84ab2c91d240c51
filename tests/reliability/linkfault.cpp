/*
 * Loads and deletes a small nftables table by piping scripts into the nft command. The table's
 * name holds the process id and the port, which keeps parallel test runs off each other's rules.
 * dropping_ records whether the table exists, so drop() and restore() can be repeated, and the
 * destructor restores the link.
 */
#include "reliability/linkfault.h"

#include <QCoreApplication>
#include <QProcess>

#include <stdexcept>

namespace {

// Runs an nftables script; the error output when it failed.
QString nft(const QString& script) {
    QProcess process;
    process.start(QStringLiteral("nft"), {QStringLiteral("-f"), QStringLiteral("-")});
    if (!process.waitForStarted(5000))
        return QStringLiteral("nft cannot be started (package nftables)");
    process.write(script.toUtf8());
    // nft reads the script from standard input up to its end; without this close the wait below
    // would run out its 10 seconds.
    process.closeWriteChannel();
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError()).trimmed() +
               QStringLiteral(" (nft failed)");
    return {};
}

} // namespace

LinkFault::LinkFault(quint16 port)
    : port_(port),
      table_(QStringLiteral("cronologia_link_%1_%2").arg(QCoreApplication::applicationPid()).arg(port)) {}

LinkFault::~LinkFault() {
    restore();
}

QString LinkFault::unavailable() {
    // Probed once per process, by adding and deleting an empty table; the static keeps the answer.
    static const QString why = [] {
        const QString probe =
            QStringLiteral("cronologia_link_probe_%1").arg(QCoreApplication::applicationPid());
        const QString made = nft(QStringLiteral("add table inet %1\n").arg(probe));
        if (!made.isEmpty())
            return QStringLiteral("packets cannot be dropped here: ") + made;
        return nft(QStringLiteral("delete table inet %1\n").arg(probe));
    }();
    return why;
}

void LinkFault::drop() {
    if (dropping_)
        return;
    // The loopback's packets pass the output hook once: both directions of the port are dropped there.
    const QString failed =
        nft(QStringLiteral("add table inet %1\n"
                           "add chain inet %1 out { type filter hook output priority 0 ; }\n"
                           "add rule inet %1 out tcp dport %2 drop\n"
                           "add rule inet %1 out tcp sport %2 drop\n")
                .arg(table_)
                .arg(port_));
    if (!failed.isEmpty())
        throw std::runtime_error(failed.toStdString());
    // nft applies a script as a whole or not at all, so a drop() that threw has left no table for
    // restore() to delete.
    dropping_ = true;
}

void LinkFault::restore() {
    if (!dropping_)
        return;
    nft(QStringLiteral("delete table inet %1\n").arg(table_));
    dropping_ = false;
}
