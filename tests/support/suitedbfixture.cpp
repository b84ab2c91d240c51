#include "support/suitedbfixture.h"

#include "platform/error.h"
#include "suitedb/session.h"
#include "suitedb/sqlite.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

QString nextConnectionName(const char* kind) {
    static std::atomic<int> counter{0};
    return QStringLiteral("suitedbfixture-%1-%2").arg(QLatin1String(kind)).arg(++counter);
}

[[noreturn]] void failWith(const QString& sql, const QString& message) {
    qWarning("Fixture statement failed: %s\n  in: %s", qUtf8Printable(message), qUtf8Printable(sql));
    throw platform::DatabaseError(message);
}

void closeConnection(const QString& name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

SuiteDbFixture::SuiteDbFixture() : credentials_(testCredentials()) {
    if (!dir_.isValid())
        throw platform::Error(QStringLiteral("Cannot make a temporary folder: %1").arg(dir_.errorString()));
    path_ = dir_.filePath(QStringLiteral("suite.db"));
    suitedb::create(path_, credentials_);
    openRaw();
}

SuiteDbFixture::SuiteDbFixture(suitedb::DemoOptions demo) : credentials_(testCredentials()) {
    if (!dir_.isValid())
        throw platform::Error(QStringLiteral("Cannot make a temporary folder: %1").arg(dir_.errorString()));
    path_ = dir_.filePath(QStringLiteral("suite.db"));
    demo.credentials = credentials_;
    suitedb::generateDemo(path_, demo);
    openRaw();
}

SuiteDbFixture::~SuiteDbFixture() {
    for (const QString& name : sessionNames_)
        closeConnection(name);
    closeConnection(rawName_);
}

suitedb::Credentials SuiteDbFixture::testCredentials() {
    return {QStringLiteral("ESTACAO"), QStringLiteral("senha-de-teste"),
            QStringLiteral("K7Q2M9X4B8N1V5C3Z6L0P2R8T4W7Y")};
}

void SuiteDbFixture::openRaw() {
    rawName_ = nextConnectionName("raw");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), rawName_);
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        failWith(QStringLiteral("(open)"), db.lastError().text());
    QSqlQuery attach(db);
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS TULKO_PEC"));
    attach.addBindValue(path_);
    if (!attach.exec())
        failWith(QStringLiteral("ATTACH"), attach.lastError().text());
}

QSqlDatabase SuiteDbFixture::raw() const {
    return QSqlDatabase::database(rawName_, false);
}

void SuiteDbFixture::exec(const QString& sql) const {
    try {
        suitedb::sqlite::exec(suitedb::sqlite::handleOf(raw().driver()->handle()), sql.toUtf8().constData());
    } catch (const platform::DatabaseError& e) {
        failWith(sql, e.message());
    }
}

QVariant SuiteDbFixture::scalar(const QString& sql) const {
    QSqlQuery query(raw());
    if (!query.exec(sql))
        failWith(sql, query.lastError().text());
    return query.next() ? query.value(0) : QVariant();
}

QSqlDatabase SuiteDbFixture::openSession(qint64 company) {
    const QString name = nextConnectionName("session");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    sessionNames_ << name;
    suitedb::openSession(db, path_, credentials_.user, credentials_.password);
    QSqlQuery setUp(db);
    setUp.prepare(QStringLiteral("SELECT TULKO_SET_ROLE('TULKO_USER', ?)"));
    setUp.addBindValue(credentials_.rolePassword);
    if (!setUp.exec())
        failWith(QStringLiteral("TULKO_SET_ROLE"), setUp.lastError().text());
    if (!setUp.exec(QStringLiteral("SELECT TULKO_SET_NLS_PARAMETERS()")))
        failWith(setUp.lastQuery(), setUp.lastError().text());
    setUp.prepare(QStringLiteral("SELECT TULKO_SET_EMPRESA(?)"));
    setUp.addBindValue(company);
    if (!setUp.exec())
        failWith(QStringLiteral("TULKO_SET_EMPRESA"), setUp.lastError().text());
    return db;
}
