#pragma once

namespace platform {

// Processes the pending window messages (repaints, queued keys and reader packets) and returns.
void processMessages();

} // namespace platform
