#pragma once

// What one session (one SQLite connection) of the embedded database knows about itself. Shared by the
// connection's SQL functions and its access rules; freed when the connection closes.

#include "suitedb/password.h"

#include <QSet>
#include <QString>

#include <optional>

namespace suitedb {

struct SessionState {
    QString user;                     // the login, upper case
    SaltedHash rolePassword;          // of TULKO_USER; empty when the database holds none
    bool roleEnabled = false;         // the suite's tables are reachable only with the role enabled
    std::optional<qint64> empresa{0}; // the session's company
    QSet<QString> suiteObjects;       // tables and views of the suite file, upper case
    int trustedDepth = 0;             // > 0 while suitedb prepares its own statements
};

// While alive, statements prepared on the connection are suitedb's own and pass the access rules.
class TrustedAccess {
public:
    explicit TrustedAccess(SessionState& state) : state_(state) { ++state_.trustedDepth; }
    ~TrustedAccess() { --state_.trustedDepth; }
    TrustedAccess(const TrustedAccess&) = delete;
    TrustedAccess& operator=(const TrustedAccess&) = delete;

private:
    SessionState& state_;
};

} // namespace suitedb
