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

} // namespace platform
