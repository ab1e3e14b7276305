#pragma once

#include <functional>

namespace orrindel {

class OrrindelApp;

// The desktop application's process: claims the namespace (or hands "reopen" to the
// application that holds it), opens the windows and runs the event loop; the process's exit
// status. `started`, when given, sees the application just after its first window was asked for.
int runApplicationProcess(int argc, char** argv,
                          const std::function<void(OrrindelApp&)>& started = {});

} // namespace orrindel
