#pragma once

#include "hostoptions.h"

// The demo: the embedded suite database in a folder (./demo) that only its owner may enter (an existing
// one is tightened to that), made with demo data when missing, with a random login and role password kept
// in owner-only files there:
//   cronologia.db     the suite database
//   cronologia.ini    the module's settings (driver QSQLITE, role password); CRONOLOGIA_CONFIG points to it
//   credentials       the host's login (User=, Password=)
// Fills the options' database, user and password, and the company when none was given. Throws HostError.
void prepareDemo(const QString& folder, HostOptions& options);
