#pragma once

#include "core/store/ResolvedVariable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel {

// Rows of cells to aligned text: every cell but a row's last padded to its column's width plus
// two, trailing white space removed, one line feed after each line; no rows give "".
std::string formatTable(const std::vector<std::vector<std::string>>& rows);

// Name, kind, and the origin and mask notes of one variable of the listed project.
std::vector<std::string> variableRow(const ResolvedVariable& variable, std::string_view project);

} // namespace orrindel
