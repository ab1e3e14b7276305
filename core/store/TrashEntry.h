#pragma once

#include "core/store/Date.h"
#include "core/store/RawItem.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrindel {

// One Recently Deleted entry as listed: the record kept with a copy, read back from its item.
struct TrashEntry {
    enum class Kind { secret, project };
    enum class Reason { deleted, replaced, projectDeleted };

    // Earlier than any date a record can hold, so unreadable entries list last. Kept as seconds
    // since 2001 (1 January of the year 1, as the platform's calendar counts it) so no clock
    // type has to represent it.
    static constexpr Date distantPast{-63114076800.0};

    std::string id;
    Kind kind = Kind::secret;
    std::optional<RawAttributes> original;
    std::string project;
    std::string name;
    Reason reason = Reason::deleted;
    std::optional<std::string> batch;
    Date deletedAt;
    bool isReadable = false;

    // From the attributes of a Recently Deleted item; an item whose record doesn't decode gives
    // the unreadable entry for its account.
    static TrashEntry fromAttributes(const RawAttributes& attributes);
    // Listed and deletable for good, but never read, revealed or restored.
    static TrashEntry unreadable(std::string id);

    friend bool operator==(const TrashEntry&, const TrashEntry&) = default;
};

std::string_view toString(TrashEntry::Kind kind);
std::string_view toString(TrashEntry::Reason reason);
std::optional<TrashEntry::Kind> trashKindFromString(std::string_view text);
std::optional<TrashEntry::Reason> trashReasonFromString(std::string_view text);

} // namespace orrindel
