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

// The first few of the names as shown, joined as a sentence does ("A, B and C"), then how many
// more ("A, B, C and 2 more").
std::string shortList(const std::vector<std::string>& shownNames);

// The variables whose names are variable names, in their order. When any is left out, `err` gets
// the one line of leftOutNotice.
std::vector<ResolvedVariable> withValidNames(std::vector<ResolvedVariable> variables,
                                             const std::function<void(std::string_view)>& err);

// The line that says which secrets were left out: the first few names as `kelto list` shows
// them, then how many more. No names give "".
std::string leftOutNotice(const std::vector<std::string>& names);

// A secret left out of a run because the environment can't carry its value.
struct UncarriedValue {
    std::string name;
    Uncarried why;
    // The value's text as the environment would carry it (environmentText): its size in bytes,
    // and whether it differs from the stored bytes, which aren't all UTF-8.
    std::size_t textSize = 0;
    bool notUtf8 = false;
};

// The line that says which secrets were left out of a run because the environment can't carry
// their values, each name with why; the first few, then how many more. None give "".
std::string uncarriedNotice(const std::vector<UncarriedValue>& leftOut);

// The line that says which keyring items a listing left out because no project and name lead to
// them (another program wrote them: a service that names no project, an empty or missing
// account, attributes that can't be read), each as "<project>/<name>" with "(no name)" for an
// empty one and "(unreadable)" for one that can't be read ("an unreadable item" when not even its
// project is known), and a project's own item as "<project>"; the first few, then how many more.
// `servicePrefix` is what the store puts before a project's name. Duplicates are told of apart
// and left out here, and so are items whose values alone couldn't be read. None give "".
std::string unplacedNotice(const std::vector<UnreadableItem>& items,
                           const std::string& servicePrefix);

// The line that says which secrets a read left out because their values couldn't be read
// (UnreadableItem::Reason::valueUnreadable), each as "<project>/<name>"; the first few, then how
// many more. Other items are left out here. None give "".
std::string unreadValuesNotice(const std::vector<UnreadableItem>& items,
                               const std::string& servicePrefix);

// The names of a project's resolved secrets whose values couldn't be read (the store told of them
// in `leftOut`, and they are not among `variables`). The project's own secret stands before the
// one of that name in "shared", which leaves `variables` with it, rather than be used in its
// place: a run leaves such a name unset, and a listing doesn't show it.
std::vector<std::string> unreadNames(const std::vector<UnreadableItem>& leftOut,
                                     const std::string& projectService,
                                     const std::string& sharedService,
                                     std::vector<ResolvedVariable>& variables);

} // namespace orrindel
