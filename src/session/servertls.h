#pragma once

#include "session/modulesettings.h"

#include <QString>

namespace session {

// Whether the server engine's host is this machine: "localhost" (any letter case), an IPv4 loopback
// address (127.0.0.0/8, four decimal parts), the IPv6 loopback address, or a Unix socket folder (a path).
// Anything else, including names that only happen to resolve here, counts as another machine.
bool isLocalHost(const QString& host);

// The libpq sslmode of a connection to `host`. The role's password and the session must not cross a
// network in clear, so unless the settings name a mode (that is how a plant says otherwise), a server on
// another machine gets TLS or no connection: "verify-full" when the settings give the root certificate to
// check it by, else "require". This machine's own server gets "prefer": TLS when it offers it, and a
// connection still when it does not, since nothing leaves the machine.
QString serverSslMode(const QString& host, const ModuleSettings& settings);

// The TLS part of the server driver's connect options: the sslmode above and, when given, the root
// certificate. Throws platform::Error for a path that cannot go into them (ModuleSettings::check refuses
// it first, with the key).
QString serverTlsOptions(const QString& host, const ModuleSettings& settings);

} // namespace session
