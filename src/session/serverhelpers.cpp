#include "session/serverhelpers.h"

#include "platform/error.h"
#include "platform/query.h"
#include "session/globallibrary.h"
#include "session/statements_session.h"

#include <utility>

namespace session {

namespace {

platform::Query openQuery(const platform::Statement& statement) {
    platform::Query query(sessionConnection());
    query.setStatement(statement);
    query.open();
    return query;
}

// The statement for a value's type, and the value as that column takes it; no statement when the type has no
// column. A null value has no type of its own here, whatever type the variant was made with.
std::pair<const platform::Statement*, QVariant> insertFor(const QVariant& value) {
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

} // namespace

QString GetUsuario() {
    return openQuery(session::catalog::GetUsuario).asString(QStringLiteral("USER"));
}

QVariant GetEmpresa() {
    return QVariant(openQuery(session::catalog::GetEmpresa).asInteger(QStringLiteral("EMPRESA")));
}

QDateTime GetDataServidor() {
    platform::Query query = openQuery(session::catalog::GetDataServidor);
    const QDateTime now = query.asDateTime(QStringLiteral("Data"));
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
    const auto [insert, dados] = insertFor(valor);
    if (!insert)
        throw platform::Error(QStringLiteral("Tipo de dado inválido!"));
    platform::Query query(sessionConnection());
    query.setStatement(*insert);
    query.setParam(QStringLiteral("CHAVE"), platform::ParamType::Integer, chave);
    query.setParam(QStringLiteral("DADOS"), platform::ParamType::Variant, dados);
    query.execute();
}

} // namespace session
