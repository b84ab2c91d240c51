#pragma once

namespace platform {

// How the database layer reports a value's type before the module's own mapping rules apply.
enum class SourceType { FmtBCD, BCD, DateTime, Other };

// What the windows receive.
enum class TargetType { Default, Double, Int8, Int16, Int32, DateTimeStamp };

// The module's mapping rules for values whose type, precision and scale the driver reports.
TargetType mapType(SourceType type, int precision, int scale);

// Classifies a numeric column as the database layer would: with decimals it is a formatted BCD, without
// a plain BCD.
SourceType numericSourceType(int scale);

} // namespace platform
