#pragma once

#include <functional>

namespace orrindel {

// How a stuck application gives up the desktop's clipboard before it ends, when its own quit
// path (which clears our value) can't run. Prepared on the main thread, where Qt's connection to
// the X display is known; it may run on any thread later, over a connection of its own to the
// same display, and gives up the clipboard only while a window of this application owns it, so
// what another program copied since stays. Empty when the application isn't on an X display.
std::function<void()> x11ClipboardRelease();

} // namespace orrindel
