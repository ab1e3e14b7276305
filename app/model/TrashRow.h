#pragma once

#include "core/store/TrashEntry.h"

#include <set>
#include <string>
#include <vector>

namespace orrindel {

// One row of the Recently Deleted list: the entries of one project deletion, or one entry.
struct TrashRow {
    // The entries' batch when they have one, else the single entry's id.
    std::string id;
    std::vector<TrashEntry> entries;
    // The ids of the row's secret entries whose secret is still in place with the kept value and
    // details (a deletion or replacement stopped after its copy was kept).
    std::set<std::string> inPlace;

    // Rows in the order their first entry is listed; `inPlace` names the entries still in place.
    static std::vector<TrashRow> make(const std::vector<TrashEntry>& entries,
                                      const std::set<std::string>& inPlace = {});

    bool hasReadableEntry() const;
    // The readable secret entries, in order.
    std::vector<TrashEntry> secretEntries() const;
    std::vector<TrashEntry> unreadableEntries() const;
    // Empty when no entry is readable.
    std::string firstReadableProject() const;
    std::string title() const;
    // Every readable secret entry of the row is still in place: nothing of it is gone.
    bool stillInPlace() const;
    std::string reasonLabel() const;

    friend bool operator==(const TrashRow&, const TrashRow&) = default;
};

} // namespace orrindel
