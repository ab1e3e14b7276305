#pragma once

#include <span>
#include <vector>

namespace orrindel {

// How one sequence of lines becomes another: the old lines that are deleted and the new lines
// that are inserted. The lines neither marks pair up in order, each old one with an equal new one.
struct EditScript {
    std::vector<bool> deleted;
    std::vector<bool> inserted;
};

// Lines are compared as small numbers, equal exactly when the lines are.
using LineNumbers = std::span<const int>;

// The edit script from `a` to `b`: Myers' greedy difference, exactly as published, when it takes
// a reasonable amount of work (always for files of ordinary size and changes); for large files that
// have little in common, a short script found with work that grows about linearly with the lines.
EditScript editScript(LineNumbers a, LineNumbers b);

} // namespace orrindel
