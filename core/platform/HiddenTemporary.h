#pragma once

#include "core/platform/UniqueFd.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Hidden temporaries beside the file they become: ".<name>.<UUID>.partial", the UUID in upper
// case. A writer holds an exclusive lock (flock) on its temporary for as long as it may still
// give it a name, so a temporary that nobody holds locked was left by a writer that died, and
// the next writer in the folder removes it.
namespace orrindel::hiddentemporary {

std::string nameFor(std::string_view name, std::string_view uuid);

// The name a temporary stands for, when the file name has exactly the temporary's shape.
std::optional<std::string_view> nameOf(std::string_view fileName);

// Creates a new temporary for `name` in the folder (mode 0600, the UUID from `newUuid`) and
// locks it before anything is written to it. Returns the descriptor and sets `created` to the
// temporary's name; an invalid descriptor with errno set when it can't.
UniqueFd createLocked(int folderFd, std::string_view name, std::string& created,
                      const std::function<std::string()>& newUuid);

// Removes every temporary in the folder whose name `belongs` accepts, that is a regular file
// owned by the effective user and that no process holds locked. Failures are passed over.
void removeAbandoned(int folderFd, const std::function<bool(std::string_view name)>& belongs);

} // namespace orrindel::hiddentemporary
