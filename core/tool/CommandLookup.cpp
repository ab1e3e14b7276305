/*
 * Resolves a command word to a path much as a shell does, judging each candidate with pathKind. A
 * word with a slash gives one candidate and ends there; any other word is tried in the search
 * path's folders from left to right until an executable turns up.
 */
#include "core/tool/CommandLookup.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {

PathKind pathKind(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return PathKind::missing;
    // Tested before access, because X_OK on a folder means it may be searched and would pass it
    // off as executable.
    if (S_ISDIR(status.st_mode))
        return PathKind::notExecutable;
    return access(path.c_str(), X_OK) == 0 ? PathKind::executable : PathKind::notExecutable;
}

CommandLookup findCommand(const std::string& word, const std::string& searchPath,
                          const std::string& currentDirectory) {
    if (word.find('/') != std::string::npos) {
        std::string candidate = word.starts_with('/')             ? word
                                : currentDirectory.ends_with('/') ? currentDirectory + word
                                                                  : currentDirectory + "/" + word;
        switch (pathKind(candidate)) {
        case PathKind::executable:
            return lookup::Found{candidate};
        case PathKind::notExecutable:
            return lookup::NotExecutable{candidate};
        case PathKind::missing:
            return lookup::NotFound{};
        }
    }
    std::optional<std::string> remembered;
    std::size_t start = 0;
    while (start < searchPath.size()) {
        auto colon = searchPath.find(':', start);
        if (colon == std::string::npos)
            colon = searchPath.size();
        if (colon > start) {
            std::string candidate = searchPath.substr(start, colon - start) + "/" + word;
            switch (pathKind(candidate)) {
            case PathKind::executable:
                return lookup::Found{candidate};
            case PathKind::notExecutable:
                // Only the first such file is kept, and the search goes on: with "/a:/b", an
                // executable /b/x wins over a non-executable /a/x, which is reported only if no
                // later folder has an executable.
                if (!remembered)
                    remembered = candidate;
                break;
            case PathKind::missing:
                break;
            }
        }
        start = colon + 1;
    }
    if (remembered)
        return lookup::NotExecutable{*remembered};
    return lookup::NotFound{};
}

} // namespace orrindel
