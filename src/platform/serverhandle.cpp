#include "platform/serverhandle.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

namespace platform {

pg_conn* serverHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the type as its build saw it: "PGconn*", or libpq's own struct name.
    const char* type = handle.typeName();
    if (!handle.isValid() || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

} // namespace platform
