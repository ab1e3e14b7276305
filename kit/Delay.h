#pragma once

#include <functional>
#include <memory>

namespace orrindel::kit {

// How a component waits: runs `fire` once, on the calling thread, `seconds` after the call on a
// monotonic clock, unless the returned handle is released first. The application gives the kit
// its own scheduler through this, so the kit keeps no timers and knows nothing of the model.
using Delay = std::function<std::shared_ptr<void>(double seconds, std::function<void()> fire)>;

} // namespace orrindel::kit
