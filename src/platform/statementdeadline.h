#pragma once

#include <QSqlDatabase>

#include <functional>

namespace platform {

// How long the station waits for the server engine to answer one statement. A server that answers takes
// far less, a lock wait included (the session's lock timeout is 5 s); past it the link or the peer is dead
// in a way the client library cannot see (a link that drops every packet, a peer that acknowledges and
// never answers), and the operator is told within 10 s of the statement being sent.
inline constexpr int kStatementBoundMs = 7000;

// Runs one exchange with the database under the bound: when the server engine has not answered in time, a
// watchdog thread shuts the connection's socket down, so that the call blocked in the driver returns at
// once, and the failure comes out as platform::ConnectionLost saying the server did not answer. The shut
// socket also tells a server that still hears it to end the session and undo its transaction. Other
// drivers run the exchange as it is: the embedded engine waits only for its own file, and Oracle's is
// bounded by its client's network settings.
void bounded(const QSqlDatabase& db, const std::function<void()>& exchange, int boundMs = kStatementBoundMs);

} // namespace platform
