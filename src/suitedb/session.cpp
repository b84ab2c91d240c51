/*
 * Turns a closed QSQLITE connection into a checked session of the suite file. openSession() opens
 * an empty in-memory main database and passes the raw handle to setUp(), which attaches the file,
 * checks its tables and the login, then registers the SQL routines and the access rules around one
 * shared SessionState. An exception during the set-up closes the connection again. Later,
 * checkSuiteFileInPlace() can be asked whether the attached file is still the one at its path.
 */
#include "suitedb/session.h"

#include "platform/error.h"
#include "suitedb/accessrules.h"
#include "suitedb/password.h"
#include "suitedb/routines.h"
#include "suitedb/schemadefinition.h"
#include "suitedb/sessionstate.h"
#include "suitedb/sqlite.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <memory>

namespace suitedb {

namespace {

using platform::DatabaseError;

// The path as errors show it: a path of any length comes from the host's text, and an error that repeats
// it whole would bury its own message. The end names the file, so it is kept.
QString shownPath(const QString& path) {
    constexpr qsizetype kHead = 60;
    constexpr qsizetype kTail = 120;
    // Up to 180 characters are shown whole; a path of 300 becomes its first 60, the ellipsis and
    // its last 120.
    if (path.size() <= kHead + kTail)
        return path;
    return path.first(kHead) + QStringLiteral("…") + path.last(kTail);
}

// The suite file is opened through a URI so that mode=rw refuses to create a missing file; the path goes
// in as a bound parameter, never as SQL text.
[[noreturn]] void failReading(const sqlite::Error& e, const QString& path) {
    if (e.code() == SQLITE_NOTADB)
        throw DatabaseError(QStringLiteral("%1 is not a database (%2)").arg(shownPath(path), e.message()));
    throw DatabaseError(
        QStringLiteral("Cannot open the suite database %1: %2").arg(shownPath(path), e.message()));
}

void attachSuiteFile(sqlite3* db, const QString& path) {
    if (path.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("No suite database named: the server name is empty (with the "
                                           "embedded database it is the path of the suite database file)"));
    const QFileInfo info(path);
    if (!info.exists())
        throw DatabaseError(QStringLiteral("The suite database %1 does not exist").arg(shownPath(path)));
    if (!info.isFile())
        throw DatabaseError(QStringLiteral("%1 is not a database: it is not a file").arg(shownPath(path)));
    // Full encoding keeps a ? or # in a file name from ending the path: a?b.db goes in as
    // a%3Fb.db, and the only plain ? starts the mode.
    const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                        QStringLiteral("?mode=rw");
    try {
        sqlite::Statement attach(db, "ATTACH DATABASE ?1 AS TULKO_PEC");
        attach.bind(1, uri).run();
    } catch (const sqlite::Error& e) {
        failReading(e, path);
    }
}

// Answers the names of the suite file's tables and views.
QSet<QString> checkSuiteTables(sqlite3* db, const QString& path) {
    QSet<QString> present;
    try {
        sqlite::Statement tables(db,
                                 "SELECT name FROM TULKO_PEC.sqlite_master WHERE type IN ('table', 'view')");
        // Upper-cased because contains() below is case-sensitive; requiredObjects() must therefore
        // give its names in upper case.
        while (tables.step())
            present.insert(tables.text(0).toUpper());
    } catch (const sqlite::Error& e) {
        failReading(e, path);
    }
    for (const QString& name : schema::requiredObjects()) {
        if (!present.contains(name))
            throw DatabaseError(
                QStringLiteral("%1 is not a suite database: it lacks table %2").arg(shownPath(path), name));
    }
    return present;
}

void createKeyTable(sqlite3* db) {
    sqlite::exec(
        db,
        "ATTACH DATABASE ':memory:' AS TULKO;"
        "CREATE TABLE TULKO.CLAUSULA_IN (CHAVE INTEGER NOT NULL, NUMERO NUMERIC, DATA TEXT, CARACTER TEXT);"
        "CREATE INDEX TULKO.CLAUSULA_IN_CHAVE ON CLAUSULA_IN (CHAVE);");
}

// A table name cannot be a bound parameter, so it is joined into the SQL and must come from the
// schema constants; name is bound and may hold any text. No row gives an empty SaltedHash.
SaltedHash readSecret(sqlite3* db, const char* table, const QString& name) {
    const QByteArray sql =
        QByteArrayLiteral("SELECT SAL, HASH, ITERACOES FROM TULKO_PEC.") + table + " WHERE NOME = ?1";
    sqlite::Statement select(db, sql.constData());
    select.bind(1, name);
    if (!select.step())
        return {};
    return {select.blob(0), select.blob(1), static_cast<int>(select.int64(2))};
}

void checkLogin(sqlite3* db, const QString& user, const QString& password) {
    const SaltedHash stored = readSecret(db, schema::kUserTable, user);
    // An unknown user costs the same time as a wrong password, so the answer does not tell them apart.
    static const SaltedHash unknown{QByteArray(16, '\0'), QByteArray(32, '\0'), kPasswordIterations};
    const bool known = stored.iterations > 0;
    const bool matches = verifyPassword(password, known ? stored : unknown);
    // known is tested too, so a login without a usable row is refused whatever the comparison
    // returned.
    if (!known || !matches)
        throw DatabaseError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
}

// The order matters: the file must be attached before its tables can be listed, and the tables
// checked before the login reads one of them. The access rules come last, so the statements above
// run before they apply.
void setUp(sqlite3* db, const QString& path, const QString& user, const QString& password) {
    attachSuiteFile(db, path);
    const QSet<QString> suiteObjects = checkSuiteTables(db, path);
    createKeyTable(db);

    // Logins are looked up in upper case without outer blanks: " op1 " looks for OP1.
    const QString login = user.trimmed().toUpper();
    checkLogin(db, login, password);

    auto state = std::make_shared<SessionState>();
    state->user = login;
    state->rolePassword = readSecret(db, schema::kRoleTable, QString::fromLatin1(schema::kRoleName));
    state->suiteObjects = suiteObjects;
    registerRoutines(db, state);
    // Both settings belong to the connection and not to the file, so each session sets them anew.
    sqlite::exec(db, "PRAGMA foreign_keys = ON; PRAGMA case_sensitive_like = ON;");
    // The routines hold the state until the connection closes; the rules only borrow it.
    installAccessRules(db, state.get());
}

} // namespace

void openSession(QSqlDatabase db, const QString& path, const QString& user, const QString& password) {
    if (!db.isValid() || db.driverName() != QLatin1String("QSQLITE"))
        throw DatabaseError(QStringLiteral("A session of the suite database needs a QSQLITE connection"));
    if (db.isOpen())
        throw DatabaseError(QStringLiteral("The connection %1 is already open").arg(db.connectionName()));
    db.setDatabaseName(QStringLiteral(":memory:"));
    // Without QSQLITE_OPEN_URI the ATTACH in attachSuiteFile() would take its file: URI as a plain
    // file name. The options count only when set before open().
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_URI"));
    if (!db.open())
        throw DatabaseError(db.lastError().text());
    try {
        setUp(sqlite::handleOf(db.driver()->handle()), path, user, password);
    } catch (...) {
        // The statements of setUp() were finalized as the exception left it, so none of them holds
        // the connection open.
        db.close();
        throw;
    }
}

void checkSuiteFileInPlace(const QSqlDatabase& db) {
    sqlite3* handle = sqlite::handleOf(db.driver()->handle());
    int moved = 0;
    // A VFS that does not know this opcode returns an error, and the file then counts as in place.
    if (sqlite3_file_control(handle, "TULKO_PEC", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved == 0)
        return;
    throw DatabaseError(QStringLiteral("The suite database %1 was moved, replaced or deleted while in use: "
                                       "connect to it again")
                            .arg(QString::fromUtf8(sqlite3_db_filename(handle, "TULKO_PEC"))));
}

} // namespace suitedb
