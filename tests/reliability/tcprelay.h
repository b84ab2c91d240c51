#pragma once

// A TCP relay on the loopback between a client and a server's port, as the network between a station and
// its server: cut() ends every connection through it and stops taking new ones (the client's next
// statement finds its socket reset, and a new connection is refused), resume() takes them again on the
// same port. hold() makes the connections open now go silent in one direction, or both: what is sent
// there is taken (the sender's system sees it acknowledged) and never delivered, nor is a close; new
// connections pass, as after a stateful link's path died. It runs on a thread of its own: the station
// waits for its server on the main thread.

#include <QThread>

class TcpRelay {
public:
    enum class Direction { toServer, toClient, both };

    explicit TcpRelay(quint16 serverPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    quint16 port() const { return port_; }
    void cut();
    void resume();
    void hold(Direction direction);

private:
    class Pipes;
    QThread thread_;
    Pipes* pipes_; // lives on thread_
    quint16 port_ = 0;
};
