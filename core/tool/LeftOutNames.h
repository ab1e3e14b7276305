#pragma once

#include "core/store/ResolvedVariable.h"
#include "core/store/UnreadableItem.h"
#include "core/tool/Environment.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel {

// Keyring items can carry any account. One that isn't a variable name would reach a command or a
// file as given ("PATH=/x:" sets PATH, a line feed starts a new line), so it is left out.

// The variables whose names are variable names, in their order. When any is left out, `err` gets
// the one line of leftOutNotice.
std::vector<ResolvedVariable> withValidNames(std::vector<ResolvedVariable> variables,
                                             const std::function<void(std::string_view)>& err);

// The line that says which secrets were left out: the first few names as `kelto list` shows
// them, then how many more. No names give "".
std::string leftOutNotice(const std::vector<std::string>& names);

// The line that says which secrets were left out of a run because the environment can't carry
// their values, each name with why; the first few, then how many more. None give "".
std::string uncarriedNotice(const std::vector<std::pair<std::string, Uncarried>>& leftOut);

// The line that says which keyring items a listing left out because no project and name lead to
// them (another program wrote them: a service that names no project, an empty or missing
// account, attributes that can't be read), each as "<project>/<name>" with "(no name)" for an
// empty one and "(unreadable)" for one that can't be read ("an unreadable item" when not even its
// project is known), and a project's own item as "<project>"; the first few, then how many more.
// `servicePrefix` is what the store puts before a project's name. Duplicates are told of apart
// and left out here. None give "".
std::string unplacedNotice(const std::vector<UnreadableItem>& items,
                           const std::string& servicePrefix);

} // namespace orrindel
