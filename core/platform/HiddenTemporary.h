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
//
// A finished file that is about to trade places with the file it replaces first takes a swap
// name, ".<name>.<UUID>.swap": after the trade that name holds the replaced file, so an abandoned
// one may be the user's previous file and is never simply removed.
namespace orrindel::hiddentemporary {

enum class Kind { partial, swap };

std::string nameFor(std::string_view name, std::string_view uuid, Kind kind = Kind::partial);

// The name a hidden file stands for, when the file name has exactly the shape of that kind.
std::optional<std::string_view> nameOf(std::string_view fileName, Kind kind = Kind::partial);

// Creates a new temporary for `name` in the folder (mode 0600, the UUID from `newUuid`) and
// locks it before anything is written to it. Returns the descriptor and sets `created` to the
// temporary's name; an invalid descriptor with errno set when it can't.
UniqueFd createLocked(int folderFd, std::string_view name, std::string& created,
                      const std::function<std::string()>& newUuid);

// Calls `handle` with the file name of every hidden file of the kind in the folder whose name
// `belongs` accepts, that is a regular file owned by the effective user and that no process holds
// locked. The file stays locked, and at that name, while `handle` runs; what `handle` throws
// passes through. Files that can't be looked at are passed over.
void forEachAbandoned(int folderFd, Kind kind,
                      const std::function<bool(std::string_view name)>& belongs,
                      const std::function<void(const std::string& fileName)>& handle);

// Removes every abandoned temporary (Kind::partial) whose name `belongs` accepts. Failures are
// passed over.
void removeAbandoned(int folderFd, const std::function<bool(std::string_view name)>& belongs);

} // namespace orrindel::hiddentemporary
