#include "reliability/tcprelay.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>
#include <utility>

class TcpRelay::Pipes : public QObject {
public:
    explicit Pipes(quint16 serverPort) : serverPort_(serverPort) {
        QObject::connect(&listener_, &QTcpServer::newConnection, this, [this] { acceptAll(); });
    }

    // The port it listens on; 0 when it cannot.
    quint16 listen(quint16 port) {
        return listener_.listen(QHostAddress::LocalHost, port) ? listener_.serverPort() : 0;
    }

    void cut() {
        listener_.close();
        // A reset, as a cable pulled and a router's answer to the next packet would give.
        for (const QPointer<QTcpSocket>& socket : std::as_const(sockets_))
            if (socket)
                socket->abort();
        qDeleteAll(sockets_);
        sockets_.clear();
    }

    void hold(Direction direction) {
        for (qsizetype i = 0; i + 1 < sockets_.size(); i += 2) {
            QTcpSocket* client = sockets_[i];
            QTcpSocket* server = sockets_[i + 1];
            if (direction != Direction::toClient && client)
                client->setProperty(heldProperty, true);
            if (direction != Direction::toServer && server)
                server->setProperty(heldProperty, true);
        }
    }

private:
    static constexpr const char* heldProperty = "held";

    void acceptAll() {
        while (QTcpSocket* client = listener_.nextPendingConnection()) {
            auto* server = new QTcpSocket(this);
            client->setParent(this);
            sockets_ << client << server;
            server->connectToHost(QHostAddress::LocalHost, serverPort_);
            // Written while connecting is sent once connected.
            pipe(client, server);
            pipe(server, client);
        }
    }

    // What comes from a held socket is read (so its sender's system sees it taken) and dropped.
    static void pipe(QTcpSocket* from, QTcpSocket* to) {
        QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] {
            const QByteArray bytes = from->readAll();
            if (!from->property(heldProperty).toBool())
                to->write(bytes);
        });
        QObject::connect(from, &QTcpSocket::disconnected, to, [from, to] {
            if (!from->property(heldProperty).toBool())
                to->disconnectFromHost();
        });
    }

    quint16 serverPort_;
    QTcpServer listener_{this};           // a child, so that it moves to the relay's thread with its owner
    QList<QPointer<QTcpSocket>> sockets_; // client, server, client, server...
};

TcpRelay::TcpRelay(quint16 serverPort) : pipes_(new Pipes(serverPort)) {
    pipes_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, pipes_, &QObject::deleteLater);
    thread_.start();
    resume();
}

TcpRelay::~TcpRelay() {
    cut();
    thread_.quit();
    thread_.wait();
}

void TcpRelay::cut() {
    QMetaObject::invokeMethod(
        pipes_, [this] { pipes_->cut(); }, Qt::BlockingQueuedConnection);
}

void TcpRelay::resume() {
    quint16 listening = 0;
    QMetaObject::invokeMethod(
        pipes_, [&] { listening = pipes_->listen(port_); }, Qt::BlockingQueuedConnection);
    if (listening == 0)
        throw std::runtime_error("the relay cannot listen on its port");
    port_ = listening;
}

void TcpRelay::hold(Direction direction) {
    QMetaObject::invokeMethod(
        pipes_, [this, direction] { pipes_->hold(direction); }, Qt::BlockingQueuedConnection);
}
