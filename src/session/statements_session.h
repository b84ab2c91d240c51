#pragma once

#include "platform/statement.h"

#include <QVector>

// Statements of the database session and the server helper routines.
namespace catalog {

QVector<const platform::Statement*> sessionStatements();

} // namespace catalog
