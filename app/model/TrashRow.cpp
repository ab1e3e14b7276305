/*
 * Groups kept entries into rows and answers what each row shows. Rows are built once by make; the
 * other methods work out their answers from the row's entries on every call and cache nothing.
 * Unreadable entries stay in their row but are left out of its secret count and project name.
 */
#include "app/model/TrashRow.h"

#include "app/model/ListFormat.h"
#include "app/model/ShownText.h"

#include <algorithm>
#include <map>

namespace orrindel {

std::vector<TrashRow> TrashRow::make(const std::vector<TrashEntry>& entries,
                                     const std::set<std::string>& inPlace) {
    std::vector<TrashRow> rows;
    std::map<std::string, std::size_t> rowOfKey;
    for (const auto& entry : entries) {
        // An entry without a batch is keyed by its own id and so gets a row to itself.
        const std::string key = entry.batch.value_or(entry.id);
        // The map holds positions, not pointers, because push_back may move the rows. An existing
        // key keeps its position, so batches X, none, X give two rows, the first with two entries.
        auto [found, added] = rowOfKey.try_emplace(key, rows.size());
        if (added)
            rows.push_back({key, {}, {}});
        TrashRow& row = rows[found->second];
        row.entries.push_back(entry);
        if (inPlace.contains(entry.id))
            row.inPlace.insert(entry.id);
    }
    return rows;
}

bool TrashRow::stillInPlace() const {
    const auto secrets = secretEntries();
    // all_of is true for an empty range, so without this check a row with no readable secret would
    // count as still in place.
    return !secrets.empty() &&
           std::all_of(secrets.begin(), secrets.end(),
                       [&](const TrashEntry& e) { return inPlace.contains(e.id); });
}

bool TrashRow::hasReadableEntry() const {
    return std::any_of(entries.begin(), entries.end(),
                       [](const TrashEntry& entry) { return entry.isReadable; });
}

std::vector<TrashEntry> TrashRow::secretEntries() const {
    std::vector<TrashEntry> found;
    for (const auto& entry : entries)
        if (entry.isReadable && entry.kind == TrashEntry::Kind::secret)
            found.push_back(entry);
    return found;
}

std::vector<TrashEntry> TrashRow::unreadableEntries() const {
    std::vector<TrashEntry> found;
    for (const auto& entry : entries)
        if (!entry.isReadable)
            found.push_back(entry);
    return found;
}

std::string TrashRow::firstReadableProject() const {
    for (const auto& entry : entries)
        if (entry.isReadable)
            return entry.project;
    return {};
}

std::string TrashRow::title() const {
    if (!hasReadableEntry())
        return "Unreadable entry";
    // At least one entry exists here, since a readable one was found above. Entries grouped by
    // batch share it, so the first can speak for the row.
    if (!entries.front().batch)
        return shownText(entries.front().name);
    // Only readable secret entries are counted: three of them and one unreadable entry give "(3
    // secrets)".
    return shownText(firstReadableProject()) + " (" +
           secretCountText(static_cast<long long>(secretEntries().size())) + ")";
}

std::string TrashRow::reasonLabel() const {
    if (!entries.empty() && entries.front().reason == TrashEntry::Reason::replaced)
        return "Replaced";
    return "Deleted";
}

} // namespace orrindel
