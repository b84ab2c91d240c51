#pragma once

#include <QSqlDatabase>

namespace session {

// A read-committed write transaction on a connection (by default the session's), rolled back when the
// object goes away uncommitted. The embedded database takes its write lock at the start, so that reading
// before writing cannot fail on another station's newer commit; Oracle runs the driver's transaction at its
// default isolation, read committed. Failures throw platform::DatabaseError with the driver's text.
class Transaction {
public:
    Transaction(); // on the session's connection
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool inTransaction() const { return active_; }

private:
    QSqlDatabase db_;
    bool active_ = false;
};

} // namespace session
