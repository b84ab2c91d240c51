#include "reliability/privateserver.h"

#include "support/testserver.h"

#include <QProcess>

#include <stdexcept>

PrivateServer::PrivateServer()
    : folder_(dir_.filePath(QStringLiteral("server"))), sharedServer_(qgetenv("CRONOLOGIA_TEST_SERVER")) {
    start();
    qputenv("CRONOLOGIA_TEST_SERVER", folder_.toLocal8Bit());
    testserver::buildTemplate();
}

PrivateServer::~PrivateServer() {
    qputenv("CRONOLOGIA_TEST_SERVER", sharedServer_);
    try {
        script({QStringLiteral("stop"), folder_});
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

void PrivateServer::stop() {
    script({QStringLiteral("stop"), folder_, QStringLiteral("--keep")});
}

void PrivateServer::start() {
    script({QStringLiteral("start"), folder_});
}

void PrivateServer::script(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(CRONOLOGIA_PGSERVER_SCRIPT), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(("pgserver.sh " + arguments.join(u' ') + " failed: ").toStdString() +
                                 process.readAll().toStdString());
}
