#pragma once

#include "core/tool/KeltoError.h"
#include "core/tool/Usage.h"

#include <string>

namespace orrindel {

// "kelto: ", the message and a line feed, then the usage text when the error asks for it.
inline std::string reportText(const KeltoError& error) {
    std::string text = "kelto: " + error.message + "\n";
    if (error.showUsage)
        text += keltoUsage;
    return text;
}

} // namespace orrindel
