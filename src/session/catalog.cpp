#include "session/catalog.h"

#include "session/statements_session.h"
#include "session/statements_station.h"

namespace session::catalog {

QVector<const platform::Statement*> all() {
    return sessionStatements() + stationStatements();
}

} // namespace session::catalog
