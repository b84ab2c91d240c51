#pragma once

#include "platform/statement.h"

#include <QVector>

// The statement catalog: every statement the module runs, under its name, in every dialect.
// Entries live in one file per area (statements_*.h), each made into its file's list, so that all() walks
// every one of them for the dialect parity check.
namespace session::catalog {

QVector<const platform::Statement*> all();

} // namespace session::catalog
