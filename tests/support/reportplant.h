#pragma once

// The report's plant, on a suite database fixture of either engine.

#include <QDate>

class SuiteDbFixture;

namespace reportplant {

// A small plant of company 1 whose every figure is known (company 2 slaughters beside it):
// - age classes 1 (code 0, 0-12 months), 2 (code 2, 13-30) and 3 (code 4, 31-36); destinations 1 "MI" and
//   2 "EXP", the latter with the chronology window 0-30 and its motive "CRO#UE";
// - lot 100 (number 5001, order 10, EXP) slaughtered over two days; lot 101 (5002, order 11, MI);
//   lot 102 (5003, order 11, EXP) on a day where every carcass is disqualified; lot 200 of company 2;
// - 2025-06-10: record 1 (class 2 by ANA at 08:01; the age motive twice, at two points, and the window's
//   motive), record 2 (class 3 over the first point's 2, by ANA at 08:05; moved to MI at the gutter, with
//   the sex motive), record 3 waiting, records 4 (class 1, no first point's class, by BRUNO at 08:20) and 5
//   (class 1 by ANA at 08:47) of lot 101; record 9 of company 2;
// - 2025-06-11: record 6 of lot 100 (class 2 by DIEGO, who classified nothing on the 10th);
// - 2025-06-12: records 7 (class 3 by ANA) and 8 (waiting) of lot 102, both with the window's motive;
// - 2025-06-13: no slaughter.
void build(SuiteDbFixture& db);

// The day of the split lot; the next three days follow it.
inline const QDate kSplitDay{2025, 6, 10};

} // namespace reportplant
