/*
 * Reads a server address into host, port and database name, and runs a caller's work on a
 * PostgreSQL connection that lasts only as long as that work. Creating a database goes in stages,
 * each on its own connection: check and create from the maintenance database, run the work in the
 * new database, and drop it from the maintenance database if the work throws. Failures travel as
 * exceptions, so connections close as the stack unwinds.
 */
#include "serverdatabase.h"

#include "platform/error.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

using platform::DatabaseError;

// An open connection for the life of the object; the driver's connection is removed with it.
class AdminConnection {
public:
    // Qt keeps connections in a registry by name, and adding a name twice replaces the earlier
    // connection; the UUID keeps each object's entry its own.
    AdminConnection(const ServerAddress& address, const QString& database)
        : name_(QStringLiteral("suitedb-tool-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            throw DatabaseError(
                QStringLiteral("The Qt driver QPSQL is not installed (package libqt6sql6-psql)"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setDatabaseName(database);
        if (!db.open()) {
            const QString message = db.lastError().databaseText().trimmed();
            // Qt wants no handle left on a connection when it is removed, so the local one is
            // emptied first. The removal happens here because a constructor that throws gets no
            // destructor call.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw DatabaseError(QStringLiteral("Cannot connect to %1 on the server: %2")
                                    .arg(database, message.isEmpty()
                                                       ? QStringLiteral("(no message from the driver)")
                                                       : message));
        }
    }
    ~AdminConnection() {
        // The temporary handle is gone by the end of this statement, before the removal below.
        // Handles from db() must likewise not outlive this object.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // A copy would share the name, and the first one destroyed would remove the connection under
    // the other.
    AdminConnection(const AdminConnection&) = delete;
    AdminConnection& operator=(const AdminConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

    bool exists(const QString& database) const {
        QSqlQuery query(db());
        query.prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_database WHERE datname = ?"));
        query.addBindValue(database);
        if (!query.exec())
            throw DatabaseError(query.lastError().databaseText().trimmed());
        return query.next();
    }

    void exec(const QString& sql) const {
        QSqlQuery query(db());
        if (!query.exec(sql))
            throw DatabaseError(query.lastError().databaseText().trimmed());
    }

    // Identifiers cannot be bound as values. Quoting keeps capitals and allows hyphens, so the
    // name created is the one exists() compares.
    QString quoted(const QString& database) const {
        return db().driver()->escapeIdentifier(database, QSqlDriver::TableName);
    }

private:
    QString name_;
};

// The database every server has, for making and dropping others.
const QString kMaintenanceDatabase = QStringLiteral("postgres");

} // namespace

ServerAddress ServerAddress::parse(const QString& address, const QString& socketFolder) {
    // "db1:5433/suite" gives db1, 5433 and suite; "/suite" leaves host and port empty, which
    // become localhost and -1.
    static const QRegularExpression form(QStringLiteral("^([^:/]*)(?::([0-9]{1,5}))?/(.*)$"));
    // One character plus up to 62 makes 63, PostgreSQL's usual limit for identifiers.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]{0,62}$"));
    const QRegularExpressionMatch match = form.match(address);
    if (!match.hasMatch())
        throw platform::Error(QStringLiteral("--server needs [HOST][:PORT]/NAME, not \"%1\"").arg(address));
    ServerAddress result;
    result.host = match.captured(1);
    if (!socketFolder.isEmpty()) {
        if (!result.host.isEmpty())
            throw platform::Error(
                QStringLiteral("Give the server a host or a socket folder (--socket), not both"));
        // libpq takes a host that starts with a slash as a socket folder.
        result.host = socketFolder;
    } else if (result.host.isEmpty()) {
        result.host = QStringLiteral("localhost");
    }
    if (!match.captured(2).isEmpty()) {
        result.port = match.captured(2).toInt();
        // The pattern admits five digits, so 0 and 99999 get this far and are refused here.
        if (result.port < 1 || result.port > 65535)
            throw platform::Error(QStringLiteral("The port %1 is out of range").arg(match.captured(2)));
    }
    result.database = match.captured(3);
    if (!name.match(result.database).hasMatch())
        throw platform::Error(
            QStringLiteral("Invalid database name \"%1\": use a letter or _ followed by up to 62 "
                           "letters, digits, _ or -")
                .arg(result.database));
    return result;
}

QString ServerAddress::shown() const {
    const QString server = port > 0 ? QStringLiteral("%1:%2").arg(host).arg(port) : host;
    return QStringLiteral("%1 on the server %2").arg(database, server);
}

void onServer(const ServerAddress& address, const std::function<void(QSqlDatabase)>& work) {
    const AdminConnection connection(address, address.database);
    work(connection.db());
}

void createOnServer(const ServerAddress& address, const std::function<void(QSqlDatabase)>& work) {
    {
        const AdminConnection maintenance(address, kMaintenanceDatabase);
        if (maintenance.exists(address.database))
            throw platform::Error(
                QStringLiteral("The database %1 exists already; a new suite database needs a new database")
                    .arg(address.database));
        // template0 accepts an encoding that differs from the server's default; template1 may not.
        // A failure here leaves before the try below, so a database that someone else made in the
        // meantime is not dropped.
        maintenance.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                             .arg(maintenance.quoted(address.database)));
    }
    try {
        // On a throw, this connection is closed before the handler runs; PostgreSQL refuses to
        // drop a database with open sessions.
        onServer(address, work);
    } catch (...) {
        try {
            const AdminConnection maintenance(address, kMaintenanceDatabase);
            maintenance.exec(
                QStringLiteral("DROP DATABASE IF EXISTS %1").arg(maintenance.quoted(address.database)));
        } catch (const platform::Error&) {
            // The first failure is the one to report.
        }
        // The inner handler has finished, so this rethrows the failure from onServer.
        throw;
    }
}
