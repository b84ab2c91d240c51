#pragma once

#include <QLoggingCategory>

// The station's events, for the people who support the line: one category per part of the station, logged
// at info (what went as it should) and warning (what did not). The categories are made silent: only messages
// at critical and above would pass them, and none is logged there. So a program that does not turn them on
// hears nothing of them, as the suite's host does not; the host program turns them on and writes them to
// its station log. QT_LOGGING_RULES turns each on or off over what a program chose.
namespace platform {

// cronologia.host: the host program's start and stop, and why it could not start.
Q_DECLARE_LOGGING_CATEGORY(logHost)
// cronologia.session: the database session connected, lost and made anew.
Q_DECLARE_LOGGING_CATEGORY(logSession)
// cronologia.station: each classification saved, and each one not saved with the database's words.
Q_DECLARE_LOGGING_CATEGORY(logStation)
// cronologia.reader: the reader's port lost and opened again.
Q_DECLARE_LOGGING_CATEGORY(logReader)

} // namespace platform
