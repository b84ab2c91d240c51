#pragma once

namespace platform {

// Drops the keys the operator typed while the window was busy and that wait in the queue: they were typed
// for what the window was doing (the age of a carcass being looked up), and must not reach the control
// that has the focus once that failed (the identification field, where an age would be read as a badge).
// Runs the other events waiting meanwhile, but for the readers' sockets, whose data waits for the next
// turn of the event loop.
void discardTypedAhead();

} // namespace platform
