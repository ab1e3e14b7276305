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

// Truncates and rewrites the same file, then flushes it.
void writeInPlace(int fd, const Bytes& data, WriteProgress& progress);

// The steps that write the file, and hooks between the others; tests replace them. A
// default-made value is the live one.
struct IO {
    std::function<void(int fd, const Bytes& data, WriteProgress& progress)> write = writeInPlace;
    std::function<void(int fd, const Bytes& data)> restore = [](int fd, const Bytes& data) {
        WriteProgress own;
        writeInPlace(fd, data, own);
    };
    std::function<void(const Path& target)> beforeOpen = [](const Path&) {};
    std::function<void(int fd)> afterCreate = [](int) {};
    std::function<void(const Path& target)> afterRecord = [](const Path&) {};
    std::function<void(const Path& target)> afterWrite = [](const Path&) {};

    static IO live() { return IO{}; }
};

// Writes the plan only if the file is still what it was when planned, with the content from
// before recorded in `history` first, and reads it back.
Result apply(const FileEditPlan& plan, const FileHistory& history);
Result apply(const FileEditPlan& plan, const FileHistory& history, const IO& io);

} // namespace orrindel::FileEdit
