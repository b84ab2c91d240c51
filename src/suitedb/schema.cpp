/*
 * Creates an SQLite suite database file and keeps its password rows. Creation checks every
 * argument, claims the file, then builds the schema and both secrets in one transaction, deleting
 * the file if that step fails. Adding a login later writes through the same helper, so both paths
 * store the same kind of salted-hash row.
 */
#include "suitedb/schema.h"

#include "platform/error.h"
#include "suitedb/credentialrules.h"
#include "suitedb/password.h"
#include "suitedb/schemadefinition.h"
#include "suitedb/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace suitedb {

namespace {

void storeSecret(sqlite3* db, const char* table, const QString& name, const QString& password) {
    const SaltedHash secret = hashPassword(password);
    // A table name cannot be a bound parameter, so it is joined into the text; callers pass only
    // schema constants. REPLACE lets one statement both add a name and change its password.
    const QByteArray sql = QByteArrayLiteral("INSERT OR REPLACE INTO ") + table +
                           " (NOME, SAL, HASH, ITERACOES) VALUES (?1, ?2, ?3, ?4)";
    sqlite::Statement insert(db, sql.constData());
    insert.bind(1, name).bindBlob(2, secret.salt).bindBlob(3, secret.hash).bind(4, secret.iterations);
    insert.run();
}

} // namespace

void create(const QString& path, const Credentials& credentials) {
    checkUserName(credentials.user);
    checkPassword(credentials.password, "user's password");
    checkPassword(credentials.rolePassword, "role password");

    const QFileInfo info(path);
    if (path.isEmpty())
        throw platform::Error(QStringLiteral("No path given for the suite database"));
    if (!info.absoluteDir().exists())
        throw platform::Error(QStringLiteral("The folder %1 does not exist").arg(info.absolutePath()));

    // Claiming the file exclusively refuses an existing one (a link too), even when another process creates
    // it now. It holds password hashes: its owner alone may read it, whatever the umask, and SQLite gives
    // the -wal and -shm files the mode of the database file.
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (file.exists())
                throw platform::Error(
                    QStringLiteral("%1 already exists; a new suite database needs a new file").arg(path));
            throw platform::Error(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
        }
    }

    // The try begins only after the claim, so a file that was there before is never deleted by the
    // handler. Unwinding closes the connection before the handler removes the files.
    try {
        sqlite::Connection db(path, SQLITE_OPEN_READWRITE);
        // SQLite cannot switch to WAL inside a transaction, so this precedes BEGIN.
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("PRAGMA user_version = 1");
        db.exec("BEGIN");
        db.exec(schema::kCreateScript);
        storeSecret(db.get(), schema::kUserTable, credentials.user.toUpper(), credentials.password);
        storeSecret(db.get(), schema::kRoleTable, QString::fromLatin1(schema::kRoleName),
                    credentials.rolePassword);
        db.exec("COMMIT");
    } catch (...) {
        sqlite::removeDatabaseFiles(path);
        throw;
    }
}

void addUser(const QString& path, const QString& user, const QString& password) {
    checkUserName(user);
    checkPassword(password, "user's password");
    if (!QFileInfo::exists(path))
        throw platform::DatabaseError(QStringLiteral("The suite database %1 does not exist").arg(path));
    sqlite::Connection db(path, SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(db.get(), 5000);
    // Upper case as in create(): "maria" and "MARIA" are one login, and a second call replaces the
    // first one's password.
    storeSecret(db.get(), schema::kUserTable, user.toUpper(), password);
}

} // namespace suitedb
