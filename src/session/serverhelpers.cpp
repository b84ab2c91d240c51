/*
 * Asks the database for the session's user, company and clock, and fills the key table that later
 * IN clauses read. Functions that run a statement take their connection from sessionConnection(),
 * which throws when no session is connected. Neither of the functions that add values to the key
 * table calls LimpaClausulaIn, so a caller that reuses a key clears it first.
 */
#include "session/serverhelpers.h"

#include "platform/error.h"
#include "platform/query.h"
#include "session/globallibrary.h"
#include "session/statements_session.h"

#include <QSqlDriver>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace session {

namespace {

// The query is returned open, so callers can read a field straight from the temporary; it lives
// until the end of that expression and is then released.
platform::Query openQuery(const platform::Statement& statement) {
    platform::Query query(sessionConnection());
    query.setStatement(statement);
    query.open();
    return query;
}

// The statement for a value's type, and the value as that column takes it; no statement when the type has no
// column. A null value has no type of its own here, whatever type the variant was made with.
std::pair<const platform::Statement*, QVariant> insertFor(const QVariant& value) {
    // Tested before the type, because a null variant made as an int still reports Int and toInt()
    // would turn it into 0.
    if (value.isNull())
        return {nullptr, {}};
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        return {&session::catalog::InsereClausulaInNumero, QVariant(value.toInt())};
    case QMetaType::Float:
    case QMetaType::Double:
        return {&session::catalog::InsereClausulaInNumero, QVariant(value.toDouble())};
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return {&session::catalog::InsereClausulaInData, value};
    case QMetaType::QString:
        return {&session::catalog::InsereClausulaInCaracter, value};
    case QMetaType::QByteArray: // text of the system's 8-bit code page, not binary data
        return {&session::catalog::InsereClausulaInCaracter,
                QVariant(QString::fromLocal8Bit(value.toByteArray()))};
    default:
        return {nullptr, {}};
    }
}

// The session's user, kept on the connection's driver with the login it was asked under: it cannot change
// while the session lasts, and the confirmation of every carcass stamps it.
constexpr char kSessionUser[] = "cronologiaSessionUser";

} // namespace

QString GetUsuario() {
    const QSqlDatabase db = sessionConnection();
    QSqlDriver* driver = db.driver();
    if (driver && db.isOpen()) {
        // The property holds two texts, the login and the user found for it. With no property the
        // list is empty, and after a reopening under another login the first text no longer
        // matches; both cases ask the server again.
        const QStringList known = driver->property(kSessionUser).toStringList();
        if (known.size() == 2 && known.front() == db.userName())
            return known.back();
    }
    const QString user = openQuery(session::catalog::GetUsuario).asString(QStringLiteral("USER"));
    // Reached only when the query has succeeded; a failure leaves by exception and nothing is
    // kept.
    if (driver)
        driver->setProperty(kSessionUser, QStringList{db.userName(), user});
    return user;
}

// Asked on each call, unlike the user, because SetEmpresa can change the company while the session
// lasts.
QVariant GetEmpresa() {
    return QVariant(openQuery(session::catalog::GetEmpresa).asInteger(QStringLiteral("EMPRESA")));
}

// Only sets the statement. The caller opens the query, and dataServidorDe needs it still open to
// read the answer.
void perguntaDataServidor(platform::Query& query) {
    query.setStatement(session::catalog::GetDataServidor);
}

QDateTime dataServidorDe(const platform::Query& answered) {
    return answered.asDateTime(QStringLiteral("Data"));
}

QDateTime GetDataServidor() {
    platform::Query query(sessionConnection());
    perguntaDataServidor(query);
    query.open();
    const QDateTime now = dataServidorDe(query);
    query.close();
    return now;
}

void LimpaClausulaIn(int chave) {
    platform::Query query(sessionConnection());
    query.setStatement(session::catalog::LimpaClausulaIn);
    query.setParam(QStringLiteral("Chave"), platform::ParamType::Integer, chave);
    query.execute();
}

void InsereClausulaIn(int chave, const QVariant& valor) {
    // The value's type picks the statement: an int 7 goes to InsereClausulaInNumero, a QDate to
    // InsereClausulaInData, and a 64-bit integer gets none and is refused before a query is made.
    const auto [insert, dados] = insertFor(valor);
    if (!insert)
        throw platform::Error(QStringLiteral("Tipo de dado inválido!"));
    platform::Query query(sessionConnection());
    query.setStatement(*insert);
    query.setParam(QStringLiteral("CHAVE"), platform::ParamType::Integer, chave);
    query.setParam(QStringLiteral("DADOS"), platform::ParamType::Variant, dados);
    query.execute();
}

void addNumbersToClausulaIn(int chave, const QList<double>& numbers) {
    // An empty list returns before the session is asked for, so it does nothing even when none is
    // connected.
    if (numbers.isEmpty())
        return;
    // The whole list is tested before the statement runs, so a NaN in last place still keeps the
    // earlier numbers out.
    if (!std::all_of(numbers.begin(), numbers.end(), [](double n) { return std::isfinite(n); }))
        throw platform::Error(QStringLiteral("Tipo de dado inválido!"));
    platform::Query query(sessionConnection());
    query.setStatement(session::catalog::InsereClausulaInNumeros);
    query.setParam(QStringLiteral("CHAVE"), platform::ParamType::Integer, chave);
    if (query.dialect() == platform::Dialect::Oracle) {
        const QVariantList values(numbers.begin(), numbers.end());
        query.executeBatch(QStringLiteral("DADOS"), platform::ParamType::Decimal, values);
        return;
    }
    QStringList texts;
    texts.reserve(numbers.size());
    // Seventeen significant digits are enough to get the same double back: 0.1 is written as
    // 0.10000000000000001. QString::number uses a decimal point whatever the locale, so the comma
    // stays free as separator.
    for (const double n : numbers)
        texts << QString::number(n, 'g', 17);
    const QString list = texts.join(u',');
    // The list travels as one text parameter: 1.5 and 20 become "[1.5,20]", a JSON array, for
    // SQLite and "{1.5,20}", an array literal, otherwise.
    query.setParam(QStringLiteral("DADOS"), platform::ParamType::Text,
                   query.dialect() == platform::Dialect::SQLite ? u'[' + list + u']' : u'{' + list + u'}');
    query.execute();
}

} // namespace session
