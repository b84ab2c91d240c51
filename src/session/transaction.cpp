#include "session/transaction.h"

#include "platform/error.h"
#include "platform/query.h"
#include "session/globallibrary.h"
#include "session/statements_session.h"
#include "suitedb/session.h"

#include <QSqlError>

namespace session {

namespace {

[[noreturn]] void throwDriverError(const QSqlDatabase& db, const char* what) {
    const QSqlError error = db.lastError();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    throw platform::DatabaseError(
        text.isEmpty() ? QStringLiteral("Falha ao %1 a transação.").arg(QLatin1String(what)) : text);
}

} // namespace

Transaction::Transaction() : Transaction(sessionConnection()) {}

Transaction::Transaction(QSqlDatabase db) : db_(std::move(db)) {
    if (platform::dialectOf(db_) == platform::Dialect::SQLite) {
        platform::Query begin(db_);
        begin.setSql(catalog::SQLiteBeginWriteTransaction);
        begin.execute();
    } else if (!db_.transaction()) {
        throwDriverError(db_, "iniciar");
    }
    active_ = true;
}

Transaction::~Transaction() {
    if (active_)
        db_.rollback(); // nothing to report from a destructor; the error that unwound us is the one that
                        // counts
}

void Transaction::commit() {
    if (!active_)
        throw platform::Error(QStringLiteral("Não há transação ativa para confirmar."));
    // Still active when either fails: the owner's rollback ends it.
    if (platform::dialectOf(db_) == platform::Dialect::SQLite)
        suitedb::checkSuiteFileInPlace(db_);
    if (!db_.commit())
        throwDriverError(db_, "confirmar");
    active_ = false;
}

void Transaction::rollback() {
    if (!active_)
        return;
    active_ = false;
    if (!db_.rollback())
        throwDriverError(db_, "desfazer");
}

} // namespace session
