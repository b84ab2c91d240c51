/*
 * Enabling the role takes one of two paths, chosen by the engine. PostgreSQL is called over its
 * own protocol connection; the other engines go through a platform::Query, with the password
 * written into the text for Oracle and bound as a parameter otherwise.
 */
#include "session/suiterole.h"

#include "platform/error.h"
#include "platform/query.h"
#include "platform/sqlparameters.h"
#include "platform/statementdeadline.h"
#include "session/statements_session.h"
#include "suitedb/serverconnection.h"

namespace session {

namespace {

const QString kPassword = QStringLiteral("password");

void enableOnServer(const QSqlDatabase& db, const QString& password) {
    const platform::PositionalSql call =
        platform::toPositional(catalog::SetRole.text(platform::Dialect::PostgreSQL));
    // One placeholder is required: the replacement below turns every ? into $1, and execParams
    // gets a single value.
    Q_ASSERT(call.occurrences == QStringList{kPassword.toUpper()});
    QString sql = call.text;
    sql.replace(u'?', QStringLiteral("$1"));
    suitedb::server::Connection connection(db);
    platform::bounded(db, [&] {
        try {
            connection.execParams(sql.toUtf8(), {password.toUtf8()});
        } catch (const platform::DatabaseError& e) {
            // With the connection down, the failure becomes a ConnectionLost with the same
            // message; otherwise the original error goes on unchanged.
            if (!connection.isUp())
                throw platform::ConnectionLost(e.message());
            throw;
        }
    });
}

} // namespace

QString oracleRoleStatement(const QString& password) {
    return QString(catalog::SetRole.text(platform::Dialect::Oracle))
        .replace(QLatin1Char(':') + kPassword, password);
}

void enableSuiteRole(const QSqlDatabase& db, platform::Dialect dialect, const QString& password) {
    if (dialect == platform::Dialect::PostgreSQL) {
        enableOnServer(db, password);
        return;
    }
    platform::Query query(db);
    if (dialect == platform::Dialect::Oracle) {
        query.setSql(oracleRoleStatement(password));
    } else {
        query.setStatement(catalog::SetRole);
        query.setParam(kPassword, platform::ParamType::Text, password);
    }
    query.execute();
}

} // namespace session
