#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace orrindel {

// The user's private folder for run-time files: "$XDG_RUNTIME_DIR/orrindel", or, where only a
// temporary folder shared between users exists, "$TMPDIR/orrindel-<uid>" (else under /tmp). A
// variable that is empty, isn't an absolute path, or names no existing folder that this user can
// write to is passed over, so that the folder is always absolute and only its last part is ever
// created.
std::filesystem::path runtimeFolder(const std::map<std::string, std::string>& environment);

// The sentence that says which variables runtimeFolder passed over and why, and where it goes
// instead; nothing when it passed over none.
std::optional<std::string>
runtimeFolderNotice(const std::map<std::string, std::string>& environment);

// Creates the folder with mode 0700 when missing (its parent must exist). Nothing when it is a
// real folder owned by this user and closed to everyone else; otherwise the sentence that says
// what is wrong.
std::optional<std::string> ensurePrivateFolder(const std::filesystem::path& folder);

} // namespace orrindel
