#pragma once

#include "core/files/MarkedBlock.h"
#include "core/store/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrindel {

// One recorded change to a user's file, as kept in "entry.json".
struct FileHistoryEntry {
    using Markers = MarkedBlock::Markers;

    std::string id;
    std::string path;
    Date date;
    std::string action;
    std::optional<std::string> beforeSHA256;
    std::optional<std::string> writtenSHA256;
    std::optional<Markers> markers;
    std::optional<std::string> importedFrom;

    // Bytes found in the file ("Found after writing", "Found before restoring") rather than a
    // change Orrindel made.
    bool isFinding() const { return action.starts_with("Found"); }

    // Pretty-printed, keys sorted, absent members left out.
    std::string toJson() const;
    // Nothing when the text is not a complete entry (missing members, wrong types, a date
    // with fractional seconds).
    static std::optional<FileHistoryEntry> fromJson(std::string_view text);

    friend bool operator==(const FileHistoryEntry&, const FileHistoryEntry&) = default;
};

// "2025-01-31T14:05:09Z-6F1C2A9E-0B7D-4E21-9A3C-5D8E7F60A1B2": the recording second in UTC,
// then an upper-case UUID.
bool isEntryId(std::string_view id);

} // namespace orrindel
