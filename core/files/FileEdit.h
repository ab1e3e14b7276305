#pragma once

#include "core/files/FileEditErrors.h"
#include "core/files/FileEditPlan.h"
#include "core/files/FileHistory.h"

#include <functional>
#include <sys/stat.h>

namespace orrindel::FileEdit {

using EditClosure = std::function<Bytes(const std::optional<Bytes>& current)>;

// Reads the file (never following a final symbolic link) and plans `content` plus one line
// feed as its whole new content.
FileEditPlan plan(const Path& file, const std::string& action,
                  const std::optional<FileHistoryEntry::Markers>& markers,
                  const std::string& content);
// Reads the file and plans what `edit` makes of its current bytes (absent for a new file).
FileEditPlan plan(const Path& file, const std::string& action,
                  const std::optional<FileHistoryEntry::Markers>& markers, const EditClosure& edit);

// Throws NotRegularFile or SpecialPermissions (set-user-ID, set-group-ID, sticky).
void checkMode(const struct stat& status, const Path& file);

struct Result {
    // Present exactly when the new bytes were written, read back and recorded.
    std::optional<FileHistoryEntry> entry;
};

// Shared between the write step and the recovery after it fails.
struct WriteProgress {
    bool truncated = false;
    std::size_t written = 0;
};

// The steps that write the file, and hooks between the others; tests replace them.
struct IO {
    std::function<void(int fd, const Bytes& data, WriteProgress& progress)> write;
    std::function<void(int fd, const Bytes& data)> restore;
    std::function<void(const Path& target)> beforeOpen;
    std::function<void(int fd)> afterCreate;
    std::function<void(const Path& target)> afterRecord;
    std::function<void(const Path& target)> afterWrite;

    static IO live();
};

// Truncates and rewrites the same file, then flushes it.
void writeInPlace(int fd, const Bytes& data, WriteProgress& progress);

// Writes the plan only if the file is still what it was when planned, with the content from
// before recorded in `history` first, and reads it back.
Result apply(const FileEditPlan& plan, const FileHistory& history);
Result apply(const FileEditPlan& plan, const FileHistory& history, const IO& io);

} // namespace orrindel::FileEdit
