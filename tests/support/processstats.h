#pragma once

// What the running process holds, read from /proc/self: for tests and benchmarks that watch a long run.

#include <QtGlobal>

namespace processstats {

// A "kB" field of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
qint64 statusKb(const char* field);

// Resets VmHWM, so that the peak counts from here.
void resetPeak();

// The number of open file descriptors (entries of /proc/self/fd, less the one that lists them).
int openFileDescriptors();

} // namespace processstats
