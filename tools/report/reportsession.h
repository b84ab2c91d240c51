#pragma once

#include "report/figures.h"
#include "reportoptions.h"

// Connects to the suite database as the station does (the module's settings file, the role, the session's
// company) and reads the report's figures. Throws platform::Error, with the database's message for its
// refusals: a wrong login, an unknown company.
report::Figures readFigures(const ReportOptions& options);
