#pragma once

#include <string>
#include <variant>

namespace orrindel {

enum class PathKind { executable, notExecutable, missing };

// Follows symbolic links: a broken link is missing; a directory is not executable.
PathKind pathKind(const std::string& path);

namespace lookup {
struct Found {
    std::string path;
    friend bool operator==(const Found&, const Found&) = default;
};
struct NotExecutable {
    std::string path;
    friend bool operator==(const NotExecutable&, const NotExecutable&) = default;
};
struct NotFound {
    friend bool operator==(const NotFound&, const NotFound&) = default;
};
} // namespace lookup

using CommandLookup = std::variant<lookup::Found, lookup::NotExecutable, lookup::NotFound>;

// A word with a "/" is taken relative to `currentDirectory`; any other word is searched along
// `searchPath`, whose empty pieces are skipped (never the current directory).
CommandLookup findCommand(const std::string& word, const std::string& searchPath,
                          const std::string& currentDirectory);

} // namespace orrindel
