/*
 * Builds a throwaway suite database on either engine, keeps one raw connection to it for fixture
 * rows and hands out logged-in sessions. Both constructors check the folder, make the database and
 * set serverName_, and only then call openRaw(), which needs the database in place. Qt finds
 * connections by name in a registry, so the class stores names: rawName_ and sessionNames_ tell
 * the destructor what to close. On the server, serverDatabase_ and copies_ tell it what to drop
 * afterwards.
 */
#include "support/suitedbfixture.h"

#include "platform/error.h"
#include "suitedb/server.h"
#include "suitedb/serverconnection.h"
#include "suitedb/session.h"
#include "suitedb/sqlite.h"
#include "support/testserver.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

// Serialises the fixtures that create the suite's roles, which belong to the whole server: two at once
// would race on the same role names.
constexpr qint64 kRolesLock = 0x7375697465; // "suite"

// Qt replaces a connection that is added again under a name in use, so the names must differ
// across fixtures alive together. All kinds share the one counter: the first embedded fixture of a
// process gets "suitedbfixture-raw-1" and its first session "suitedbfixture-session-2".
QString nextConnectionName(const char* kind) {
    static std::atomic<int> counter{0};
    return QStringLiteral("suitedbfixture-%1-%2").arg(QLatin1String(kind)).arg(++counter);
}

// The exception carries only the message; the statement, or a label such as "(open)", appears in
// the log line alone.
[[noreturn]] void failWith(const QString& sql, const QString& message) {
    qWarning("Fixture statement failed: %s\n  in: %s", qUtf8Printable(message), qUtf8Printable(sql));
    throw platform::DatabaseError(message);
}

// The inner block ends the handle before removeDatabase(), which warns and leaves dangling users
// if one is still alive. Callers must have let go of theirs too. A name that was never registered
// gives an invalid handle and is passed over, so clean-up code may call this for a connection that
// was not reached.
void closeConnection(const QString& name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Runs a statement with bound values on the connection, or fails naming `what`.
void run(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& what) {
    QSqlQuery query(db);
    if (!query.prepare(sql))
        failWith(what, query.lastError().text());
    // Values go to the placeholders by position, so their order in the list must be that of the
    // question marks.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        failWith(what, query.lastError().text());
}

} // namespace

SuiteDbFixture::SuiteDbFixture(Engine engine) : engine_(engine), credentials_(testCredentials()) {
    makeFolder();
    if (engine_ == Engine::Server) {
        createServerDatabase(nullptr);
    } else {
        serverName_ = dir_.filePath(QStringLiteral("suite.db"));
        suitedb::create(serverName_, credentials_);
    }
    openRaw();
}

SuiteDbFixture::SuiteDbFixture(suitedb::DemoOptions demo, Engine engine)
    : engine_(engine), credentials_(testCredentials()) {
    makeFolder();
    // The options were taken by value, so the caller's own copy keeps its credentials.
    demo.credentials = credentials_;
    if (engine_ == Engine::Server) {
        createServerDatabase(&demo);
    } else {
        serverName_ = dir_.filePath(QStringLiteral("suite.db"));
        suitedb::generateDemo(serverName_, demo);
    }
    openRaw();
}

// The connections close before the databases are dropped. On the embedded engine serverDatabase_
// is empty and the body ends early; dir_ is destroyed after it and removes the database file and
// the copies, which by then no connection of the fixture holds open.
SuiteDbFixture::~SuiteDbFixture() {
    for (const QString& name : sessionNames_)
        closeConnection(name);
    closeConnection(rawName_);
    if (serverDatabase_.isEmpty())
        return;
    // FORCE: a session the code under test left open must not keep the database.
    const QString admin = nextConnectionName("drop");
    // A destructor is noexcept by default, so an escaping error would end the process; it becomes
    // a warning instead. The first drop that fails also ends the loop, leaving the databases after
    // it in the list.
    try {
        // The session is on "postgres" because PostgreSQL refuses to drop the database a session
        // is connected to.
        const QSqlDatabase db = testserver::openAsSuperuser(admin, QStringLiteral("postgres"));
        for (const QString& database : copies_ + QStringList{serverDatabase_})
            testserver::exec(db, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                     .arg(testserver::quotedDatabaseName(database)));
    } catch (const platform::Error& e) {
        qWarning("The test database %s or a copy of it stays on the server: %s",
                 qUtf8Printable(serverDatabase_), qUtf8Printable(e.message()));
    }
    closeConnection(admin);
}

// buildTemplate() passes the same values to the server set-up that openSession() later logs in
// with. After a change here the template has to be built again.
suitedb::Credentials SuiteDbFixture::testCredentials() {
    return {QStringLiteral("ESTACAO"), QStringLiteral("senha-de-teste"),
            QStringLiteral("K7Q2M9X4B8N1V5C3Z6L0P2R8T4W7Y")};
}

void SuiteDbFixture::makeFolder() {
    if (!dir_.isValid())
        throw platform::Error(QStringLiteral("Cannot make a temporary folder: %1").arg(dir_.errorString()));
}

// Without demo options the new database is a copy of the prepared template; with them it starts
// from the bare template0 and generateDemo() fills it over a second connection.
void SuiteDbFixture::createServerDatabase(const suitedb::DemoOptions* demo) {
    const QString database = testserver::newDatabaseName();
    const QString quoted = testserver::quotedDatabaseName(database);
    const QString adminName = nextConnectionName("admin");
    const QString fillName = nextConnectionName("fill");
    try {
        const QSqlDatabase admin = testserver::openAsSuperuser(adminName, QStringLiteral("postgres"));
        if (demo)
            testserver::exec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(quoted));
        else
            testserver::copyDatabase(admin, testserver::kTemplateDatabase, database);
        serverDatabase_ = database; // the destructor drops it from here on
        if (demo) {
            // PostgreSQL keeps advisory locks apart per database, so the lock is taken on the
            // shared "postgres" connection; on the new database no other fixture would meet it. It
            // belongs to the session: if generateDemo() throws, closing the admin connection below
            // releases it.
            testserver::exec(admin, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kRolesLock));
            suitedb::server::generateDemo(testserver::openAsSuperuser(fillName, database), *demo);
            testserver::exec(admin, QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kRolesLock));
        }
    } catch (...) {
        closeConnection(fillName);
        closeConnection(adminName);
        throw;
    }
    // The filling connection must not linger, as copy() later needs this database free of
    // sessions.
    closeConnection(fillName);
    closeConnection(adminName);
    serverName_ = testserver::serverName(database);
}

// The server branch drops the returned handle, because the connection stays registered under
// rawName_ and raw() looks it up there.
void SuiteDbFixture::openRaw() {
    rawName_ = nextConnectionName("raw");
    if (engine_ == Engine::Server) {
        testserver::openAsSuperuser(rawName_, serverDatabase_);
        setUpServerRaw();
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), rawName_);
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        failWith(QStringLiteral("(open)"), db.lastError().text());
    // The path is bound as a value, so an apostrophe in the folder's name needs no escaping.
    run(db, QStringLiteral("ATTACH DATABASE ? AS TULKO_PEC"), {serverName_}, QStringLiteral("ATTACH"));
}

// Both settings last only as long as the server session, so each reopening has to apply them
// again, as copy() does.
void SuiteDbFixture::setUpServerRaw() const {
    testserver::exec(raw(), QStringLiteral("SET search_path TO tulko_pec, tulko, oracle, public"));
    testserver::exec(raw(), QStringLiteral("SET session_replication_role = replica"));
}

QString SuiteDbFixture::copy() {
    if (engine_ == Engine::Embedded) {
        // In WAL mode committed rows may still sit in the separate log file, which the plain file
        // copy below would miss. The checkpoint moves them into the main file first.
        exec(QStringLiteral("PRAGMA TULKO_PEC.wal_checkpoint(TRUNCATE)"));
        const QString path = dir_.filePath(QStringLiteral("copy-%1.db").arg(copies_.size() + 1));
        if (!QFile::copy(serverName_, path))
            throw platform::Error(QStringLiteral("Cannot copy the database to %1").arg(path));
        copies_ << path;
        return path;
    }
    const QString database = testserver::newDatabaseName();
    const QString adminName = nextConnectionName("copy");
    // This handle keeps the registration and its parameters, so close() and open() act on the same
    // connection and rawName_ stays valid.
    QSqlDatabase rawDb = raw();
    rawDb.close();
    try {
        testserver::copyDatabase(testserver::openAsSuperuser(adminName, QStringLiteral("postgres")),
                                 serverDatabase_, database);
        copies_ << database; // the destructor drops it from here on
    } catch (...) {
        closeConnection(adminName);
        // The raw connection is brought back even when the copy failed, so the fixture stays
        // usable. A failure to open is not reported here, which lets the original error reach the
        // caller.
        if (rawDb.open())
            setUpServerRaw();
        throw;
    }
    closeConnection(adminName);
    if (!rawDb.open())
        failWith(QStringLiteral("(open again)"), rawDb.lastError().text());
    setUpServerRaw();
    return testserver::serverName(database);
}

QSqlDatabase SuiteDbFixture::raw() const {
    // With false, a closed connection comes back closed; Qt's default would silently open it
    // without the session settings.
    return QSqlDatabase::database(rawName_, false);
}

// The connection gets a new name, so handles taken from raw() earlier must not be used afterwards.
// Embedded, the in-memory main database starts empty again.
void SuiteDbFixture::reopenRaw() {
    closeConnection(rawName_);
    openRaw();
}

void SuiteDbFixture::exec(const QString& sql) const {
    if (engine_ == Engine::Server) {
        testserver::exec(raw(), sql); // a text without parameters may hold several statements
        return;
    }
    try {
        // Qt's SQLite driver refuses a text of several statements, so the text goes to the
        // library's own handle.
        suitedb::sqlite::exec(suitedb::sqlite::handleOf(raw().driver()->handle()), sql.toUtf8().constData());
    } catch (const platform::DatabaseError& e) {
        failWith(sql, e.message());
    }
}

QVariant SuiteDbFixture::scalar(const QString& sql) const {
    QSqlQuery query(raw());
    if (!query.exec(sql))
        failWith(sql, query.lastError().text());
    // A fresh result stands before its first row; next() has to move onto it before value() can
    // read.
    return query.next() ? query.value(0) : QVariant();
}

// Role, language settings and company follow in the same order on both engines. The server's
// routines are named with their schema because this login has the default search path. If a step
// throws, the destructor still closes the connection, whose name openLogin() has recorded.
QSqlDatabase SuiteDbFixture::openSession(qint64 company) {
    QSqlDatabase db = openLogin(credentials_.user, credentials_.password);
    if (engine_ == Engine::Server) {
        enableRole(db, QStringLiteral("TULKO_USER"), credentials_.rolePassword);
        run(db, QStringLiteral("SELECT tulko.set_nls_parameters()"), {},
            QStringLiteral("tulko.set_nls_parameters"));
        run(db, QStringLiteral("SELECT tulko.set_empresa(?)"), {company},
            QStringLiteral("tulko.set_empresa"));
        return db;
    }
    enableRole(db, QStringLiteral("TULKO_USER"), credentials_.rolePassword);
    run(db, QStringLiteral("SELECT TULKO_SET_NLS_PARAMETERS()"), {},
        QStringLiteral("TULKO_SET_NLS_PARAMETERS"));
    run(db, QStringLiteral("SELECT TULKO_SET_EMPRESA(?)"), {company}, QStringLiteral("TULKO_SET_EMPRESA"));
    return db;
}

void SuiteDbFixture::enableRole(const QSqlDatabase& db, const QString& role, const QString& password) {
    // The method is static and has no engine_ to ask, so the connection's driver decides.
    if (db.driverName() == QLatin1String("QPSQL")) {
        suitedb::server::Connection(db).execParams("CALL tulko.set_role($1, $2)",
                                                   {role.toUtf8(), password.toUtf8()});
        return;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT TULKO_SET_ROLE(?, ?)"));
    query.addBindValue(role);
    query.addBindValue(password);
    if (!query.exec())
        throw platform::DatabaseError(query.lastError().databaseText());
}

QSqlDatabase SuiteDbFixture::openLogin(const QString& user, const QString& password) {
    const QString name = nextConnectionName("session");
    QSqlDatabase db = QSqlDatabase::addDatabase(driverOf(engine_), name);
    // Recorded before the login is tried, so a refused one is removed with the fixture as well.
    sessionNames_ << name;
    if (engine_ == Engine::Embedded) {
        suitedb::openSession(db, serverName_, user, password);
        return db;
    }
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(testserver::address().port);
    db.setDatabaseName(serverDatabase_);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    if (!db.open())
        throw platform::DatabaseError(db.lastError().text());
    return db;
}
