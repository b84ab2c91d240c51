#pragma once

#include <QString>
#include <QTemporaryDir>

// The server the benchmark's server engine runs on: the test server CRONOLOGIA_TEST_SERVER names (as ctest
// gives it), or else one of its own, started by scripts/pgserver.sh in a temporary folder and stopped with
// this object.
class PrivateServer {
public:
    PrivateServer(); // throws platform::Error when the server does not start
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

private:
    QTemporaryDir dir_;
    QString folder_; // empty when the server is not ours
};
