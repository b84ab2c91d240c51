#pragma once

#include "hostoptions.h"

class QApplication;

// The host's run once its options are read and its station log is on: the demo made when asked for, the
// module loaded, connected (or the operator logged in) and its station opened, then released; the start,
// the stop and what stopped it in the station log. Errors are printed; answers the exit status.
int runStation(QApplication& app, HostOptions& options);

// "cronologia-host: <message>" on the standard error.
void printHostError(const QString& message);
