#include "app/shell/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace orrindel {

FontConfigWarmUp::FontConfigWarmUp() : thread_([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp() {
    thread_.join();
}

} // namespace orrindel
