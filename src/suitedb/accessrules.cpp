#include "suitedb/accessrules.h"

#include "suitedb/schemadefinition.h"
#include "suitedb/sessionstate.h"

#include <QString>

#include <sqlite3.h>

namespace suitedb {

namespace {

bool sameName(const char* a, const char* b) {
    return a && b && sqlite3_stricmp(a, b) == 0;
}

struct Target {
    const char* schema = nullptr;
    const char* table = nullptr;
};

// The schema and table an authorizer request is about, for the requests that touch tables.
Target targetOf(int action, const char* a1, const char* a2, const char* a3) {
    switch (action) {
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_ANALYZE:
        return {a3, a1};
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
        return {a3, a2};
    case SQLITE_ALTER_TABLE:
        return {a1, a2};
    default:
        return {};
    }
}

int authorize(void* data, int action, const char* a1, const char* a2, const char* a3, const char*) {
    const auto* state = static_cast<const SessionState*>(data);
    if (state->trustedDepth > 0)
        return SQLITE_OK;
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH)
        return SQLITE_DENY;
    Target target = targetOf(action, a1, a2, a3);
    if (!target.table)
        return SQLITE_OK;
    // A table read without naming a column (count(*)) comes without its schema when the statement did not
    // name one: an unqualified suite table name is the suite's table.
    if (!target.schema && state->suiteObjects.contains(QString::fromUtf8(target.table).toUpper()))
        target.schema = "TULKO_PEC";
    if (!sameName(target.schema, "TULKO_PEC"))
        return SQLITE_OK;
    if (sameName(target.table, schema::kUserTable) || sameName(target.table, schema::kRoleTable))
        return SQLITE_DENY;
    if (!state->roleEnabled && sqlite3_strnicmp(target.table, "sqlite_", 7) != 0)
        return SQLITE_DENY;
    return SQLITE_OK;
}

} // namespace

void installAccessRules(sqlite3* db, SessionState* state) {
    sqlite3_set_authorizer(db, authorize, state);
}

} // namespace suitedb
