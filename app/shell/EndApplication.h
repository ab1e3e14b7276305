#pragma once

namespace orrindel {

// Ends the application's event loops now, with status 0, without asking any window whether it
// may close: for a quit the user has already confirmed, and for a quit signal. (A plain quit
// first closes every window, and a window that holds unsaved input refuses, which cancels the
// quit.) aboutToQuit still runs, so the usual clean-up happens on the way out.
void endApplication();

} // namespace orrindel
