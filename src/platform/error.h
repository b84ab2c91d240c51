#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// Every error of the system is an exception carrying a readable message (UTF-8 in what()).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// An error reported by the database layer; the message is the driver's own text.
class DatabaseError : public Error {
public:
    using Error::Error;
};

// A statement failed because the connection under it is gone (the server ended the session or went down,
// or the network cut it), not because the database refused it. The server undoes the transaction of a
// session that ends, so nothing of it was written. The message says so in the operator's words; the
// detail is the driver's own account (empty when it gave none).
class ConnectionLost : public DatabaseError {
public:
    explicit ConnectionLost(const QString& detail)
        : DatabaseError(QStringLiteral("Conexão com o banco de dados perdida.")), detail_(detail) {}
    const QString& detail() const { return detail_; }

private:
    QString detail_;
};

// The connection was lost after the commit had been sent: the server may have committed before the loss, or
// not. Only a look at what the database holds, on a new session, tells which.
class CommitOutcomeUnknown : public ConnectionLost {
public:
    using ConnectionLost::ConnectionLost;
};

} // namespace platform
