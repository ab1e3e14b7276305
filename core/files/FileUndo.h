#pragma once

#include "core/files/DescribedError.h"
#include "core/files/FileEditPlan.h"
#include "core/files/FileHistory.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace orrindel::FileUndo {

enum class State { unchangedSince, changedSince, missing };

struct NothingToUndo : DescribedError {
    explicit NothingToUndo(std::filesystem::path file);
    std::filesystem::path file;
};

struct PathRedirected : DescribedError {
    explicit PathRedirected(std::filesystem::path file);
    std::filesystem::path file;
};

struct HistoryCopyUnusable : DescribedError {
    explicit HistoryCopyUnusable(FileHistoryEntry entry);
    FileHistoryEntry entry;
};

// The bytes of a regular file, read without following a final symbolic link and without
// blocking on a special file; nothing on any failure.
std::optional<Bytes> readRegularFile(const std::filesystem::path& file);

// Whether the entry's file still holds exactly what the entry wrote.
State state(const FileHistoryEntry& entry);

// The change that undoes the entry: its "before" copy put back, or its marked block removed.
FileEditPlan plan(const FileHistoryEntry& entry, const FileHistory& history);

// Entries whose file holds only the beginning of what was being written, or was emptied and
// not refilled; newest first.
std::vector<FileHistoryEntry> interruptedWrites(const FileHistory& history);

} // namespace orrindel::FileUndo
