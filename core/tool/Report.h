#pragma once

#include "core/tool/EscapedText.h"
#include "core/tool/KeltoError.h"
#include "core/tool/Usage.h"

#include <string>

namespace orrindel {

// "kelto: ", the sentence and a line feed. A sentence can carry anything from outside (a name, a
// path, an argument, the keyring's or the system's words), so it is escaped whole as the listings
// escape names: the tool's own words hold nothing the escape changes, and nothing else can end
// the line, forge another or change the terminal.
inline std::string toolLine(const std::string& sentence) {
    return "kelto: " + escapedText(sentence) + "\n";
}

// The error's line, then the usage text when the error asks for it.
inline std::string reportText(const KeltoError& error) {
    std::string text = toolLine(error.message);
    if (error.showUsage)
        text += keltoUsage;
    return text;
}

} // namespace orrindel
