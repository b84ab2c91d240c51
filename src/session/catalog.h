#pragma once

#include "platform/statement.h"

#include <QVector>

// The statement catalog: every statement the module runs, under its name, in both dialects.
// Entries live in one file per area (statements_*.h); all() lists them for the dialect parity check.
namespace catalog {

QVector<const platform::Statement*> all();

} // namespace catalog
