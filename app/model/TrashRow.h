#pragma once

#include "core/store/TrashEntry.h"

#include <string>
#include <vector>

namespace orrindel {

// One row of the Recently Deleted list: the entries of one project deletion, or one entry.
struct TrashRow {
    // The entries' batch when they have one, else the single entry's id.
    std::string id;
    std::vector<TrashEntry> entries;

    // Rows in the order their first entry is listed.
    static std::vector<TrashRow> make(const std::vector<TrashEntry>& entries);

    bool hasReadableEntry() const;
    // The readable secret entries, in order.
    std::vector<TrashEntry> secretEntries() const;
    std::vector<TrashEntry> unreadableEntries() const;
    // Empty when no entry is readable.
    std::string firstReadableProject() const;
    std::string title() const;
    std::string reasonLabel() const;

    friend bool operator==(const TrashRow&, const TrashRow&) = default;
};

} // namespace orrindel
