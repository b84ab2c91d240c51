#pragma once

// The access rules of a session, enforced by SQLite's authorizer when statements are prepared:
// - the tables holding login and role password hashes are never reachable from SQL;
// - the suite's tables (schema TULKO_PEC) are reachable only once the role TULKO_USER is enabled;
// - the schemas of the session stay as set up: no ATTACH or DETACH.
// suitedb's own statements pass while a TrustedAccess is alive.

struct sqlite3;

namespace suitedb {

struct SessionState;

// state must outlive the connection's use of it (it is freed with the connection).
void installAccessRules(sqlite3* db, SessionState* state);

} // namespace suitedb
