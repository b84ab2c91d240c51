#include "session/globallibrary.h"

#include "platform/error.h"
#include "platform/logcategories.h"
#include "platform/preparedstatements.h"
#include "platform/query.h"
#include "platform/sqlerror.h"
#include "session/formatsettings.h"
#include "session/servername.h"
#include "session/servertls.h"
#include "session/statements_session.h"
#include "session/suiterole.h"
#include "suitedb/session.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QTimeZone>

#include <atomic>
#include <cmath>

namespace session {

TGlobal_Library* Global_Library = nullptr;

namespace {

const QString kEmbeddedDriver = QStringLiteral("QSQLITE");
const QString kServerDriver = QStringLiteral("QPSQL");
// A link that dies under the connection (a cable pulled, a switch down, every packet dropped) is seen by
// the kernel: data it sent and nobody acknowledged fails the socket after 6 s, before the statement bound
// (platform::kStatementBoundMs), and an idle connection is probed after 5 s of silence, so that the
// reading after a dead link meets a closed connection and tries a new one at once.
constexpr const char* kServerLinkOptions =
    "keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=2;tcp_user_timeout=6000";
// As long as the embedded database's busy timeout.
constexpr int kServerLockTimeoutSeconds = 5;

QString uniqueSuffix() {
    static std::atomic<int> instances{0};
    return QString::number(++instances);
}

// The client library reports each way it tried to connect; when it tried with TLS and then without, and
// both were refused alike, the operator reads the refusal once.
QString driverMessage(const QSqlError& error) {
    QStringList lines;
    for (const QString& line : platform::driverText(error).split(u'\n'))
        if (!lines.contains(line))
            lines << line;
    const QString text = lines.join(u'\n');
    return text.isEmpty() ? QStringLiteral("Não foi possível conectar ao banco de dados.") : text;
}

// A server that is down or out of reach must not hold the host for minutes. The session finds DUAL and the
// Oracle functions from its start, as on Oracle, even when its set-up fails half-way. It works in the
// station's time zone: the driver sends a date-time as universal time and reads one back as local time, so
// only then does the classification time the station writes read back as the server clock it read.
// A record another session keeps locked (a station stopped with its transaction open, a long job) must not
// freeze the line: the save gives up after the lock timeout and the operator gets its failure box, the
// screen cleared for the next carcass, as on the embedded database. The deadlock check (1 s by default)
// still comes first.
// Each statement runs on its generic plan from its first run: the server would otherwise plan the first five
// runs of every statement for their own values (milliseconds each for the record query), so that every
// shift's first carcasses came slower than the rest; the statements' texts are shaped for their generic
// plans.
QString serverConnectOptions(int connectTimeoutSeconds) {
    QString settings = QStringLiteral("-c search_path=tulko,oracle,public,pg_catalog -c lock_timeout=%1s -c "
                                      "plan_cache_mode=force_generic_plan")
                           .arg(kServerLockTimeoutSeconds);
    static const QRegularExpression zoneName(QStringLiteral("^[A-Za-z0-9_+/-]{1,64}$"));
    const QString zone = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    if (zoneName.match(zone).hasMatch())
        settings += QStringLiteral(" -c TimeZone=") + zone;
    return QStringLiteral("connect_timeout=%1;%2;options='%3'")
        .arg(connectTimeoutSeconds)
        .arg(QLatin1String(kServerLinkOptions), settings);
}

void closeAndRemove(const QString& name) {
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

TGlobal_Library::TGlobal_Library() : TGlobal_Library(std::nullopt, ModuleSettings::configuredDriver()) {}

TGlobal_Library::TGlobal_Library(ModuleSettings settings) : TGlobal_Library(settings, settings.driver) {}

TGlobal_Library::TGlobal_Library(std::optional<ModuleSettings> settings, const QString& driver)
    : givenSettings_(std::move(settings)), mainName_(QStringLiteral("OracleConnection-") + uniqueSuffix()),
      threadsName_(QStringLiteral("SQLconectionThreads-") + uniqueSuffix()) {
    QSqlDatabase::addDatabase(driver, mainName_);
    QSqlDatabase::addDatabase(driver, threadsName_);
    FormCreate();
}

TGlobal_Library::~TGlobal_Library() {
    closeAndRemove(mainName_);
    closeAndRemove(threadsName_);
}

void TGlobal_Library::FormCreate() {
    SQLconectionThreads().close();
}

QSqlDatabase TGlobal_Library::DBXConnection() const {
    return QSqlDatabase::database(mainName_, false);
}

QSqlDatabase TGlobal_Library::SQLconectionThreads() const {
    return QSqlDatabase::database(threadsName_, false);
}

void TGlobal_Library::ConnectionParams::setExtra(const QString& name, const QString& value) {
    if (value.isEmpty())
        extra.remove(name);
    else
        extra.insert(name, value);
}

void TGlobal_Library::setParam(const QString& name, const QString& value) {
    params_.setExtra(name, value);
}

bool TGlobal_Library::isOpen() const {
    return DBXConnection().isOpen();
}

bool TGlobal_Library::connected() const {
    return setUp_ && isOpen();
}

void TGlobal_Library::connect(const ConnectionParams& params) {
    if (isOpen() && params != params_) {
        if (connected())
            throw platform::Error(QStringLiteral(
                "O módulo já está conectado com outros parâmetros de conexão e continua nessa "
                "sessão. Para outro banco de dados ou usuário, chame LibExit e conecte de novo; "
                "para outra empresa, use SetEmpresa."));
        disconnect(); // a connection whose set-up failed is no session to keep
    }
    params_ = params;
    connect();
}

void TGlobal_Library::connect() {
    if (connected())
        return;
    const ModuleSettings settings = givenSettings_ ? *givenSettings_ : ModuleSettings::load();
    settings.check();
    QSqlDatabase db = DBXConnection();
    if (!db.isOpen())
        open(db, settings, kServerConnectTimeoutSeconds);
    setUp_ = false;
    settings_ = settings;
    company_ = defaultCompany();
    DBXConnectionAfterConnect(db);
    setUp_ = true;
    lostSince_.invalidate();
    qCInfo(platform::logSession).noquote()
        << QStringLiteral("connected to %1 (%2) as %3, company %4")
               .arg(params_.databaseName, settings.driver, params_.userName)
               .arg(company_);
}

void TGlobal_Library::reconnect(int connectTimeoutSeconds) {
    noteLost(QString());
    QSqlDatabase db = DBXConnection();
    // The old connection's statements must not be run by name on the new one, which has none of them.
    platform::PreparedStatements::forgetAll(db);
    db.close();
    try {
        open(db, settings_, connectTimeoutSeconds);
    } catch (const platform::DatabaseError& e) {
        qCWarning(platform::logSession).noquote() << QStringLiteral("connection not back: ") + e.message();
        throw platform::ConnectionLost(e.message());
    }
    try {
        DBXConnectionAfterConnect(db);
    } catch (const std::exception& e) {
        // A session without its role or company is no session to go on with: still lost.
        platform::PreparedStatements::forgetAll(db);
        db.close();
        qCWarning(platform::logSession).noquote()
            << QStringLiteral("connection not back, its set-up failed: ") + QString::fromUtf8(e.what());
        throw;
    }
    qCInfo(platform::logSession).noquote()
        << QStringLiteral("connection back, %1 s after it was found lost")
               .arg(static_cast<double>(lostSince_.elapsed()) / 1000.0, 0, 'f', 1);
    lostSince_.invalidate();
}

void TGlobal_Library::noteLost(const QString& detail) {
    if (lostSince_.isValid())
        return;
    lostSince_.start();
    qCWarning(platform::logSession).noquote()
        << (detail.isEmpty() ? QStringLiteral("connection lost")
                             : QStringLiteral("connection lost: ") + detail);
}

void TGlobal_Library::open(QSqlDatabase& db, const ModuleSettings& settings, int connectTimeoutSeconds) {
    const QString& driver = settings.driver;
    if (driver != db.driverName())
        throw platform::Error(
            QStringLiteral("O driver de banco de dados da configuração do módulo mudou para %1 "
                           "depois do início do módulo (%2); reinicie o programa.")
                .arg(driver, db.driverName()));
    if (!db.isValid())
        throw platform::DatabaseError(
            QStringLiteral("O driver de banco de dados %1 não está disponível nesta máquina.").arg(driver));
    if (driver == kEmbeddedDriver) {
        suitedb::openSession(db, params_.databaseName, params_.userName, params_.password);
        return;
    }
    QString where;
    if (driver == kServerDriver) {
        const ServerAddress address = parseServerName(params_.databaseName);
        where = QStringLiteral("Servidor %1, porta %2, banco %3: ")
                    .arg(address.host)
                    .arg(address.port)
                    .arg(address.database);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setDatabaseName(address.database);
        // Logins are upper-case names there, as Oracle folds an unquoted user name.
        db.setUserName(params_.userName.trimmed().toUpper());
        // TLS is settled before the driver sends the login: its failures come out of open() as any other.
        db.setConnectOptions(serverConnectOptions(connectTimeoutSeconds) + u';' +
                             serverTlsOptions(address.host, settings));
    } else {
        db.setDatabaseName(params_.databaseName);
        db.setUserName(params_.userName);
    }
    db.setPassword(params_.password);
    if (!db.open())
        throw platform::DatabaseError(where + driverMessage(db.lastError()));
}

void TGlobal_Library::disconnect() {
    setUp_ = false;
    QSqlDatabase db = DBXConnection();
    platform::PreparedStatements::forgetAll(db);
    db.close();
}

double TGlobal_Library::defaultCompany() const {
    const double company =
        FormatSettings::module().toFloatDef(params_.extra.value(QLatin1String(kDefaultCompanyParam)), 0.0);
    return std::isfinite(company) ? company : 0.0;
}

void TGlobal_Library::DBXConnectionAfterConnect(QSqlDatabase Sender) {
    platform::Query query(Sender);
    enableSuiteRole(Sender, query.dialect(), settings_.rolePassword);
    query.setStatement(session::catalog::SetNlsParameters);
    query.execute();
    query.setStatement(session::catalog::SetEmpresa);
    query.setParam(QStringLiteral("empresa"), platform::ParamType::Decimal, company_);
    query.execute();
}

void TGlobal_Library::SetEmpresa(double codigo_empresa) {
    if (!std::isfinite(codigo_empresa))
        throw platform::Error(QStringLiteral("Código de empresa inválido."));
    if (!isOpen())
        throw platform::Error(QStringLiteral("O módulo não está conectado ao banco de dados (DBSyncXE)."));
    platform::Query query(DBXConnection());
    // The suite's routine takes any number; a company the database does not know would leave the station
    // finding nothing, without a word.
    query.setStatement(session::catalog::EmpresaCadastrada);
    query.setParam(QStringLiteral("empresa"), platform::ParamType::Decimal, codigo_empresa);
    query.open();
    if (query.asInteger(QStringLiteral("EXISTE")) == 0)
        throw platform::Error(QStringLiteral("A empresa %1 não está cadastrada neste banco de dados (não tem "
                                             "parâmetros nem ordens de compra); a sessão continua na empresa "
                                             "que tinha.")
                                  .arg(codigo_empresa));
    query.close();
    query.setStatement(session::catalog::SetEmpresa);
    query.setParam(QStringLiteral("empresa"), platform::ParamType::Decimal, codigo_empresa);
    query.execute();
    company_ = codigo_empresa;
}

QSqlDatabase sessionConnection() {
    if (!Global_Library)
        throw platform::Error(QStringLiteral("A sessão do banco de dados do módulo não existe."));
    if (Global_Library->connectionLost())
        throw platform::ConnectionLost(QString());
    if (!Global_Library->isOpen())
        throw platform::Error(QStringLiteral("O módulo não está conectado ao banco de dados (DBSyncXE)."));
    return Global_Library->DBXConnection();
}

} // namespace session
