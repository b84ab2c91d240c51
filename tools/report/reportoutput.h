#pragma once

#include "report/page.h"
#include "reportoptions.h"

#include <QStringList>

// Writes the PDF and the charts' PNGs where the options say. Each file is written to a temporary file
// beside it and renamed over its name only once every one of them has been written whole, so that a
// failure leaves no file half-written (and, before the renames, none changed). Answers the paths written;
// throws platform::Error naming the file that could not be written.
QStringList writeReport(const ReportOptions& options, const report::ReportFiles& files);
