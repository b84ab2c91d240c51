#pragma once

// A demo suite database: a believable plant, its purchase orders, lots and slaughter records over one or
// more slaughter days, for running the station by hand and for benchmarks.

#include "suitedb/schema.h"

#include <QDate>

namespace suitedb {

struct DemoOptions {
    Credentials credentials;
    int days = 1;          // slaughter days, one after the other
    int headPerDay = 600;  // records per day (a label carries four digits of sequence: at most 9999)
    int historyRows = 150; // anomaly history rows, spread over the records
    quint32 seed = 1;      // the same seed gives the same data
    QDate firstDate;       // first slaughter day; invalid: the last day is today
    qint64 company = 1;    // company of the purchase orders
};

// Creates a new suite database at path (see create()) and fills it. Every day before the last is fully
// classified; the last day is classified for about a third of its records, the rest wait for the station.
// The whole fill is one transaction: on failure nothing is left behind.
void generateDemo(const QString& path, const DemoOptions& options);

// Brings an embedded demo made on an earlier day to today: its slaughter days and the animals' declared
// births move forward by the days since its last slaughter day (the classifications keep their own time),
// so that today's carcasses are the last day's, and their ages what they were. Answers the days it moved;
// nothing is moved when the last day is today or later. One transaction.
int moveDemoToToday(const QString& path, const QDate& today);

} // namespace suitedb
