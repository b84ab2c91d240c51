#pragma once

// A PostgreSQL server of one test's own (scripts/pgserver.sh in a temporary folder), for what must not
// happen to the server every test shares: stopping it, crashing it. It is durable, as a demo's or a plant's
// server is, unless made throw-away. While it lives, CRONOLOGIA_TEST_SERVER names it, so the fixtures made
// meanwhile build their databases there (it has its own template); the shared server's name comes back
// after. Failures throw std::runtime_error with the script's output.

#include <QByteArray>
#include <QTemporaryDir>

class PrivateServer {
public:
    enum class Durability { Durable, Throwaway };

    explicit PrivateServer(Durability durability = Durability::Durable);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Stops it, keeping its data; start() brings it back on the same port.
    void stop();
    void start();
    // The postmaster and all its processes killed at once, as a power cut of the processes would (what they
    // had handed to the kernel stays); returns once none of them runs. start() brings it back.
    void crash();

    // The folder the script keeps it in (its port, server.log, server.crt), and the port in it.
    QString folder() const { return folder_; }
    int port() const;

private:
    void script(const QStringList& arguments);

    QTemporaryDir dir_;
    QString folder_;
    Durability durability_;
    QByteArray sharedServer_;
};
