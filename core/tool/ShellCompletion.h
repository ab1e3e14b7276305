#pragma once

#include "core/files/Shell.h"

#include <string>
#include <string_view>

namespace orrindel::ShellCompletion {

inline constexpr std::string_view startMarker = "# orrindel:start";
inline constexpr std::string_view endMarker = "# orrindel:end";

// The Tab-completion script of a shell, ending in a line feed.
std::string_view script(Shell shell);

// The line that loads completion in the shell's start-up file, only when kelto is on the PATH.
std::string rcLine(Shell shell);

// The fish completion file after set-up: the script between the markers.
std::string fishFileContent();

} // namespace orrindel::ShellCompletion
