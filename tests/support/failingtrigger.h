#pragma once

// A write the suite database refuses as one of its own rules would: a trigger that fails the statement
// with `message`, on the fixture's engine. On the server it fires for the stations' sessions only: the
// fixture's raw connection runs in replica mode, which fires no trigger.

#include <QString>

class SuiteDbFixture;

namespace failingtrigger {

inline const QString message = QStringLiteral("falha provocada pelo teste");

// Before each `event` (INSERT, UPDATE or DELETE) on the suite table `table`, for the rows whose new
// values meet `condition` (an SQL expression on NEW; every row when empty). One at a time per database.
void install(const SuiteDbFixture& db, const QString& event, const QString& table,
             const QString& condition = {});

// Takes it away again; nothing happens when there is none.
void remove(const SuiteDbFixture& db);

} // namespace failingtrigger
