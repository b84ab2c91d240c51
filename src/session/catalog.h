#pragma once

#include "platform/statement.h"

#include <QVector>

// The statement catalog of the session: every statement the session runs, under its name, in every dialect.
// Entries live in one file per area (statements_*.h), each made into its file's list, so that all() walks
// every one of them for the dialect parity check. The station's statements are the station's part of the
// catalog (station/statements.h), next to the store that runs them.
namespace session::catalog {

QVector<const platform::Statement*> all();

} // namespace session::catalog
