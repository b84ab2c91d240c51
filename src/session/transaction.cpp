#include "session/transaction.h"

#include "platform/error.h"
#include "platform/query.h"
#include "platform/sqlerror.h"
#include "platform/statementcount.h"
#include "platform/statementdeadline.h"
#include "platform/statementobserver.h"
#include "session/globallibrary.h"
#include "session/statements_session.h"
#include "suitedb/session.h"

namespace session {

namespace {

bool embedded(const QSqlDatabase& db) {
    return platform::dialectOf(db) == platform::Dialect::SQLite;
}

void run(const QSqlDatabase& db, const QString& statement) {
    platform::Query query(db);
    query.setSql(statement);
    query.execute();
}

// A statement the server driver sends for the transaction, outside the query object.
void sent(const QSqlDatabase& db, const QString& text) {
    platform::StatementCount::add(db);
    platform::StatementObserver::notify(db, text);
}

// The server engine's driver sends BEGIN as a statement of its own; Oracle's only notes it, the transaction
// beginning with the first statement that writes. Both send the end of a transaction.
void countBegin(const QSqlDatabase& db) {
    if (platform::dialectOf(db) != platform::Dialect::Oracle)
        sent(db, QStringLiteral("BEGIN"));
}

[[noreturn]] void throwDriverError(const QSqlDatabase& db, const char* what) {
    platform::throwStatementError(db, db.lastError(),
                                  QStringLiteral("Falha ao %1 a transação.").arg(QLatin1String(what)));
}

} // namespace

Transaction::Transaction() : Transaction(sessionConnection()) {}

Transaction::Transaction(QSqlDatabase db) : db_(std::move(db)) {
    if (embedded(db_)) {
        run(db_, session::catalog::SQLiteBeginWriteTransaction);
    } else {
        countBegin(db_);
        platform::bounded(db_, [this] {
            if (!db_.transaction())
                throwDriverError(db_, "iniciar");
        });
    }
    active_ = true;
}

Transaction::~Transaction() {
    if (!active_)
        return;
    // Nothing to report from a destructor: the error that unwound us is the one that counts.
    try {
        rollback();
    } catch (const std::exception&) {
    }
}

void Transaction::commit() {
    if (!active_)
        throw platform::Error(QStringLiteral("Não há transação ativa para confirmar."));
    if (embedded(db_)) {
        // Still active when either fails: the owner's rollback ends it.
        suitedb::checkSuiteFileInPlace(db_);
        run(db_, session::catalog::SQLiteCommit);
    } else {
        sent(db_, QStringLiteral("COMMIT"));
        try {
            platform::bounded(db_, [this] {
                if (!db_.commit()) {
                    // A server ends the transaction whose commit failed (rolled back, or its connection
                    // gone): a rollback after it would only draw a warning.
                    active_ = false;
                    throwDriverError(db_, "confirmar");
                }
            });
        } catch (const platform::ConnectionLost& loss) {
            active_ = false;
            throw platform::CommitOutcomeUnknown(loss.detail());
        }
    }
    active_ = false;
}

void Transaction::rollback() {
    if (!active_)
        return;
    active_ = false;
    // A session that ended took its transaction with it; its driver would only warn.
    if (!db_.isOpen())
        return;
    if (embedded(db_)) {
        run(db_, session::catalog::SQLiteRollback);
        return;
    }
    sent(db_, QStringLiteral("ROLLBACK"));
    platform::bounded(db_, [this] {
        if (!db_.rollback())
            throwDriverError(db_, "desfazer");
    });
}

} // namespace session
