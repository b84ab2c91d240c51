/*
 * The station adds no statements of its own, so callers get an empty list.
 */
#include "session/statements_station.h"

namespace catalog {

QVector<const platform::Statement*> stationStatements() { return {}; }

} // namespace catalog
