/*
 * Runs the server script to start a server in a temporary folder and names that folder in the
 * environment, unless a server is already named there; destruction withdraws the name and stops
 * the server.
 */
#include "privateserver.h"

#include "platform/error.h"

#include <QFile>
#include <QProcess>

namespace {

bool pgserver(const QString& command, const QString& folder) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(CRONOLOGIA_PGSERVER_SCRIPT), {command, folder});
    return script.waitForFinished(300000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

} // namespace

PrivateServer::PrivateServer() {
    if (qEnvironmentVariableIsSet("CRONOLOGIA_TEST_SERVER"))
        return;
    const QString folder = dir_.filePath(QStringLiteral("server"));
    if (!dir_.isValid() || !pgserver(QStringLiteral("start"), folder))
        throw platform::Error(QStringLiteral("Cannot start a server in %1").arg(folder));
    // Set only once the start succeeded: the destructor takes an empty folder_ to mean there is
    // nothing to stop.
    folder_ = folder;
    qputenv("CRONOLOGIA_TEST_SERVER", QFile::encodeName(folder_));
}

PrivateServer::~PrivateServer() {
    if (folder_.isEmpty())
        return;
    qunsetenv("CRONOLOGIA_TEST_SERVER");
    pgserver(QStringLiteral("stop"), folder_);
}
