#include "session/serverhelpers.h"

#include "platform/error.h"
#include "platform/query.h"
#include "session/globallibrary.h"
#include "session/statements_session.h"

namespace session {

namespace {

platform::Query openQuery(const platform::Statement& statement) {
    platform::Query query(sessionConnection());
    query.setStatement(statement);
    query.open();
    return query;
}

// The column of the key table that a value's type goes to; null when the type has none.
const platform::Statement* insertFor(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        return &catalog::InsereClausulaInNumero;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return &catalog::InsereClausulaInData;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return &catalog::InsereClausulaInCaracter;
    default:
        return nullptr;
    }
}

} // namespace

QString GetUsuario() {
    return openQuery(catalog::GetUsuario).asString(QStringLiteral("USER"));
}

QVariant GetEmpresa() {
    return QVariant(openQuery(catalog::GetEmpresa).asInteger(QStringLiteral("EMPRESA")));
}

QDateTime GetDataServidor() {
    platform::Query query = openQuery(catalog::GetDataServidor);
    const QDateTime now = query.asDateTime(QStringLiteral("Data"));
    query.close();
    return now;
}

void LimpaClausulaIn(int chave) {
    platform::Query query(sessionConnection());
    query.setStatement(catalog::LimpaClausulaIn);
    query.setParam(QStringLiteral("Chave"), platform::ParamType::Integer, chave);
    query.execute();
}

void InsereClausulaIn(int chave, const QVariant& valor) {
    // A null value has no type of its own here, whatever type the variant was made with.
    const platform::Statement* insert = valor.isNull() ? nullptr : insertFor(valor);
    if (!insert)
        throw platform::Error(QStringLiteral("Tipo de dado inválido!"));
    platform::Query query(sessionConnection());
    query.setStatement(*insert);
    query.setParam(QStringLiteral("CHAVE"), platform::ParamType::Integer, chave);
    // A byte string is text of the system's 8-bit code page, not binary data.
    const QVariant dados = valor.metaType().id() == QMetaType::QByteArray
                               ? QVariant(QString::fromLocal8Bit(valor.toByteArray()))
                               : valor;
    query.setParam(QStringLiteral("DADOS"), platform::ParamType::Variant, dados);
    query.execute();
}

} // namespace session
