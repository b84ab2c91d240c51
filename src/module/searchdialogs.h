#pragma once

namespace module {

// The module's two search dialogs (the single and the multi-select one), created hidden by the start-up
// and released by LibExit. No window of this module opens them; they are there for the suite's callers.
void createSearchDialogs();
void releaseSearchDialogs();

} // namespace module
