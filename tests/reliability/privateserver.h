#pragma once

// A PostgreSQL server of one test's own (scripts/pgserver.sh in a temporary folder), for what must not
// happen to the server every test shares: stopping it. While it lives, CRONOLOGIA_TEST_SERVER names it, so
// the fixtures made meanwhile build their databases there (it has its own template); the shared server's
// name comes back after. Failures throw std::runtime_error with the script's output.

#include <QByteArray>
#include <QTemporaryDir>

class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Stops it, keeping its data; start() brings it back on the same port.
    void stop();
    void start();

private:
    void script(const QStringList& arguments);

    QTemporaryDir dir_;
    QString folder_;
    QByteArray sharedServer_;
};
