/*
 * Passes on the session's statement list as a new vector.
 */
#include "session/catalog.h"

#include "session/statements_session.h"

namespace session::catalog {

QVector<const platform::Statement*> all() {
    return sessionStatements();
}

} // namespace session::catalog
