#pragma once

// The demo plant on the server: the rows of the embedded generator, loaded with COPY.

#include "suitedb/demo.h"

namespace suitedb::server {

class Connection;

// Loads the plant of the options into the empty tables of the connection's suite database.
void loadDemoPlant(Connection& connection, const DemoOptions& options);

} // namespace suitedb::server
