#pragma once

#include "platform/statement.h"

#include <QVector>

// Statements of the classification point.
namespace catalog {

QVector<const platform::Statement*> stationStatements();

} // namespace catalog
