#pragma once

#include <QString>

namespace session {

// Where the server engine's database is, as the host's SERVER NAME gives it: "host[:port]/database", with
// an optional leading "//" as in Oracle's easy-connect naming; the host is a name, an IPv4 address or an
// IPv6 address in brackets; the port defaults to the server's 5432.
struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
};

// Throws platform::Error naming the expected form when the text is not one.
ServerAddress parseServerName(const QString& serverName);

} // namespace session
