#pragma once

#include "core/files/DiffLine.h"
#include "core/files/FileHistoryEntry.h"
#include "core/files/FileIdentity.h"
#include "core/store/Bytes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrindel {

// One reviewed change of one user file: what it held when planned and all it will hold.
struct FileEditPlan {
    // The file as the caller named it; may be a symbolic link. Errors name it.
    std::filesystem::path file;
    // `file` with every symbolic link resolved: the file read, written and recorded.
    std::filesystem::path target;
    // Both absent when the file did not exist, which tells apply to create it.
    std::optional<FileIdentity> identity;
    std::optional<Bytes> current;
    Bytes newBytes;
    std::string action;
    std::optional<FileHistoryEntry::Markers> markers;
    // The mode a file created by this plan gets. A file put back from a saved copy may have
    // held private text, so undo creates it readable by the user alone.
    mode_t createMode = 0644;

    bool isUnchanged() const { return current && *current == newBytes; }
    // The bytes differ, but in nothing the line diff shows as a changed line.
    bool differsOnlyInvisibly() const;
    std::vector<DiffLine> diffLines() const;

    friend bool operator==(const FileEditPlan&, const FileEditPlan&) = default;
};

} // namespace orrindel
