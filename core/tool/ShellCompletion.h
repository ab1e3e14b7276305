#pragma once

#include "core/files/FileEditPlan.h"
#include "core/files/Shell.h"
#include "core/files/ShellRcFile.h"

#include <filesystem>
#include <vector>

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

// Every file that completion set-up may change, in a fixed order.
std::vector<std::filesystem::path> candidateFiles(const std::filesystem::path& home);

// The reviewed change of the shell's start-up file that loads completion: the marked block is
// added, or replaces the one there, so planning again after applying changes nothing. Writes
// nothing; throws the refusals of FileEdit::plan.
FileEditPlan plan(Shell shell, const std::filesystem::path& home);

} // namespace orrindel::ShellCompletion
