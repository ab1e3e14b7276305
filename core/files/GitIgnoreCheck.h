#pragma once

#include "core/files/GitRunner.h"
#include "core/files/GitStatus.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orrindel::GitIgnoreCheck {

// git at the fixed locations, no extra environment, five seconds.
GitRunner defaultRunner();

// The top folder of the repository holding the folder, or nothing.
std::optional<std::filesystem::path> repositoryRoot(const std::filesystem::path& folder,
                                                    const GitRunner& runner);

// Whether the file is tracked, ignored or neither; never fails.
GitStatus status(const std::filesystem::path& file, const GitRunner& runner);

// The file's path below the root, both with links in their folders resolved; nothing when the
// file is not below the root.
std::optional<std::string> relativePath(const std::filesystem::path& file,
                                        const std::filesystem::path& root);

// The .gitignore line that ignores exactly this file, without a line break; nothing when there
// is none.
std::optional<std::string> ignoreLine(const std::filesystem::path& file,
                                      const std::filesystem::path& root);

// Whether a ".git" exists in the folder or any folder above it.
bool hasGitAbove(const std::filesystem::path& folder);

} // namespace orrindel::GitIgnoreCheck
