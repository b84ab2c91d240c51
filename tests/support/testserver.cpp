/*
 * Finds the test server through the folder in CRONOLOGIA_TEST_SERVER, opens superuser connections
 * to it, and names, creates and copies databases there. Each connection asks address() anew, so a
 * changed port file is picked up. CREATE and DROP DATABASE take no bound parameters, so names pass
 * through quotedDatabaseName() before they join the SQL, which exec() runs. buildTemplate() must
 * have run before copyDatabase() can copy kTemplateDatabase.
 */
#include "support/testserver.h"

#include "platform/error.h"
#include "suitedb/server.h"
#include "suitedb/serverconnection.h"
#include "support/suitedbfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>

#include <atomic>

namespace testserver {

namespace {

[[noreturn]] void noServer(const QString& why) {
    const QString message =
        QStringLiteral(
            "The server engine's rows need the test server: %1. ctest starts it (the test "
            "server_start); by hand: scripts/pgserver.sh start DIR, then CRONOLOGIA_TEST_SERVER=DIR.")
            .arg(why);
    qWarning("%s", qUtf8Printable(message));
    throw platform::Error(message);
}

} // namespace

Address address() {
    const QString folder = qEnvironmentVariable("CRONOLOGIA_TEST_SERVER");
    if (folder.isEmpty())
        noServer(QStringLiteral("CRONOLOGIA_TEST_SERVER is not set"));
    QFile portFile(QDir(folder).filePath(QStringLiteral("port")));
    if (!portFile.open(QIODevice::ReadOnly))
        noServer(QStringLiteral("%1 holds no running server (%2)").arg(folder, portFile.errorString()));
    bool ok = false;
    // Trimming allows for a line end: "5433\n" gives 5433. Text that is no number, 0 and 65536 are
    // all refused.
    const int port = portFile.readAll().trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        noServer(QStringLiteral("%1 is not a port number").arg(portFile.fileName()));
    return {QDir(folder).filePath(QStringLiteral("socket")), port};
}

QString logFile() {
    return QDir(qEnvironmentVariable("CRONOLOGIA_TEST_SERVER")).filePath(QStringLiteral("server.log"));
}

QSqlDatabase openAsSuperuser(const QString& name, const QString& database) {
    // Asked first, so a missing server throws before a connection is registered under the name.
    const Address server = address();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(server.socketFolder);
    db.setPort(server.port);
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(database);
    // The suite's idempotent set-up says NOTICE for what exists already; the tests' output needs none.
    db.setConnectOptions(QStringLiteral("connect_timeout=5;options=-cclient_min_messages=warning"));
    if (!db.open()) {
        // The message is copied out before the handle is emptied, and the handle is emptied before
        // the removal, which expects none alive. The name is then free for another try.
        const QString message = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        noServer(QStringLiteral("cannot connect to database %1 (%2)").arg(database, message));
    }
    return db;
}

QString newDatabaseName() {
    // Process 4711 on its third call with the random value 0x2f gets "suite_4711_3_002f". The
    // hexadecimal digits come out in lower case, as quotedDatabaseName() demands.
    static std::atomic<int> counter{0};
    // The random part keeps a name apart from what a crashed run with the same process id left behind.
    return QStringLiteral("suite_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate() % 0x10000, 4, 16, QLatin1Char('0'));
}

QString quotedDatabaseName(const QString& name) {
    // One to 63 characters, the longest identifier PostgreSQL keeps whole by default. No quote
    // mark can match, so wrapping the name needs no escaping; "Suite" is refused for its capital.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch())
        throw platform::Error(QStringLiteral("\"%1\" is no database name of the tests").arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString serverName(const QString& database) {
    return QStringLiteral("127.0.0.1:%1/%2").arg(address().port).arg(database);
}

void buildTemplate() {
    const QString name = quotedDatabaseName(kTemplateDatabase);
    {
        const QSqlDatabase admin =
            openAsSuperuser(QStringLiteral("template-admin"), QStringLiteral("postgres"));
        exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        exec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name));
        const QSqlDatabase suite = openAsSuperuser(QStringLiteral("template-suite"), kTemplateDatabase);
        suitedb::server::create(suite, SuiteDbFixture::testCredentials());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("template-suite"));
    QSqlDatabase::removeDatabase(QStringLiteral("template-admin"));
}

void exec(const QSqlDatabase& db, const QString& sql) {
    try {
        suitedb::server::Connection(db).exec(sql.toUtf8());
    } catch (const platform::DatabaseError& e) {
        qWarning("Server statement failed: %s\n  in: %s", qUtf8Printable(e.message()), qUtf8Printable(sql));
        throw;
    }
}

void copyDatabase(const QSqlDatabase& admin, const QString& from, const QString& to) {
    exec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                    .arg(quotedDatabaseName(to), quotedDatabaseName(from)));
    // In the DO block the names are string literals, which double an apostrophe, not identifiers
    // in double quotes.
    const QString literalFrom = QString(from).replace(u'\'', QStringLiteral("''"));
    const QString literalTo = QString(to).replace(u'\'', QStringLiteral("''"));
    // Each setting is stored as "name=value" and cut at its first equals sign: in "work_mem=4MB"
    // that is position 9, so the value starts at 10 and later equals signs stay in it. format()
    // quotes role, database and value. Settings made for all roles at once have no row in pg_roles
    // and are not carried over. Qt fills only %1 and %2 and leaves %I, %s and %L to the server.
    exec(admin,
         QStringLiteral("DO $$DECLARE s record; BEGIN "
                        "FOR s IN SELECT r.rolname, c.setting FROM pg_db_role_setting x "
                        "JOIN pg_roles r ON r.oid = x.setrole "
                        "JOIN pg_database d ON d.oid = x.setdatabase AND d.datname = '%1' "
                        "CROSS JOIN unnest(x.setconfig) AS c(setting) LOOP "
                        "EXECUTE format('ALTER ROLE %I IN DATABASE %I SET %s = %L', s.rolname, '%2', "
                        "split_part(s.setting, '=', 1), substr(s.setting, strpos(s.setting, '=') + 1)); "
                        "END LOOP; END$$")
             .arg(literalFrom, literalTo));
}

} // namespace testserver
