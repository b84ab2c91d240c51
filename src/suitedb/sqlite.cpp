/*
 * Wraps the SQLite C API so that failures become exceptions and handles are released by
 * destructors. Statement errors pass through fail(), which takes the message and code from the
 * connection, so it must be called before another SQLite call replaces them. A Statement is bound,
 * then stepped or run, and must be reset before it is bound again; its connection must stay open
 * as long as it is used.
 */
#include "suitedb/sqlite.h"

#include <QFile>

namespace suitedb::sqlite {

void fail(sqlite3* db, const QString& context) {
    const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    // The mask keeps the primary code, so SQLITE_BUSY_SNAPSHOT (517) is reported as SQLITE_BUSY
    // (5) and callers can compare with the plain constants.
    const int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM;
    throw Error(context.isEmpty() ? reason : context + QStringLiteral(": ") + reason, code);
}

sqlite3* handleOf(const QVariant& driverHandle) {
    if (!driverHandle.isValid() || qstrcmp(driverHandle.typeName(), "sqlite3*") != 0)
        throw platform::DatabaseError(QStringLiteral("The connection is not an SQLite connection"));
    // constData() points at the stored pointer, not at the database, hence the extra dereference.
    sqlite3* db = *static_cast<sqlite3* const*>(driverHandle.constData());
    if (!db)
        throw platform::DatabaseError(QStringLiteral("The SQLite connection is not open"));
    return db;
}

void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Stops at the first failing statement; the ones before it have already run.
void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, QString());
}

Connection::Connection(const QString& path, int flags) {
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        const int code = db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM;
        // SQLite usually hands out a handle even when opening fails, and the destructor does not
        // run after a throw from here, so it is closed once its message has been read.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw Error(QStringLiteral("Cannot open %1: %2").arg(path, reason), code);
    }
    sqlite3_extended_result_codes(db_, 1);
}

Connection::~Connection() {
    sqlite3_close_v2(db_);
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    // Compiles only the first statement of sql; text after it is ignored.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        fail(db, QString());
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

namespace {
void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK)
        fail(db, QString());
}
} // namespace

Statement& Statement::bind(int index, qint64 value) {
    check(db_, sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(db_, sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, const QString& text) {
    // A null QString becomes NULL, an empty one an empty text.
    if (text.isNull())
        return bindNull(index);
    return bindUtf8(index, text.toUtf8());
}

Statement& Statement::bindUtf8(int index, const QByteArray& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the one from bind() may
    // go at once.
    check(db_,
          sqlite3_bind_text(stmt_, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& blob) {
    check(db_,
          sqlite3_bind_blob(stmt_, index, blob.constData(), static_cast<int>(blob.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index) {
    check(db_, sqlite3_bind_null(stmt_, index));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(stmt_); // makes the statement's own error the connection's message
    fail(db_, QString());
}

void Statement::run() {
    while (step()) {
    }
    reset();
}

void Statement::reset() {
    // The result is ignored, as it only repeats the error of the last step(). The bindings stay.
    sqlite3_reset(stmt_);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 Statement::int64(int column) const {
    // NULL reads as 0; isNull() tells the two apart.
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text)
        return QString();
    // The length is asked after the text, as sqlite3_column_text may convert the value; passing it
    // keeps embedded zero characters.
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
}

QByteArray Statement::blob(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column));
}

} // namespace suitedb::sqlite
