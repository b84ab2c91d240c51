#include "session/statements_session.h"

namespace catalog {

QVector<const platform::Statement*> sessionStatements() { return {}; }

} // namespace catalog
