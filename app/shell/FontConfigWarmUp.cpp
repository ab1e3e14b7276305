/*
 * Loads fontconfig on a new thread; discarding the returned handle waits for it at once.
 */
#include "app/shell/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace orrindel {

std::jthread startFontConfigWarmUp() {
    return std::jthread([] { FcInit(); });
}

} // namespace orrindel
