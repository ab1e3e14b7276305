#pragma once

#include "core/store/ResolvedVariable.h"
#include "core/store/SecretStore.h"
#include "core/store/UnreadableItem.h"
#include "core/tool/Environment.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel {

// What of a project's secrets a run passes on, and which names it leaves unset. The listings and
// the example file follow the same rule, so that they show what a run gets.
struct RunVariables {
    std::vector<ResolvedVariable> variables;
    // The names left out for their values (they couldn't be read, or the environment can't carry
    // them): no variable of that name reaches the command, neither from "shared" nor from the
    // environment kelto was started with.
    std::vector<std::string> unset;
};

// Which of a project's names a listing shows: a run passes only variable names on, a listing also
// shows the others, as Orrindel does.
enum class NamesShown { variableNamesOnly, allNames };

// The run's rule over `variables`, as the resolver gave them for `project`, and `unreadable`, the
// items its read left out as the store told of them. An item of the project's (or of "shared")
// whose attributes can't be read has no name a read gives, but a search by name still finds it:
// when there is one, each name that "shared" or `inherited` would give the command in its place
// is searched for, and a name it turns out to hold is left out as a secret whose value couldn't be
// read. Writes the notices of what was left out to `err`.
RunVariables runVariables(SecretStore& store, const std::string& project,
                          std::vector<ResolvedVariable> variables,
                          std::vector<UnreadableItem> unreadable, const Environment& inherited,
                          NamesShown names, const std::function<void(std::string_view)>& err);

} // namespace orrindel
