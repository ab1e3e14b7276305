#pragma once

#include "core/store/Bytes.h"
#include "core/store/Date.h"
#include "core/store/TrashEntry.h"

#include <optional>
#include <string>

namespace orrindel {

// The record stored as JSON in the generic attribute of every Recently Deleted item: where the
// copy came from, why and when.
struct TrashRecord {
    struct Original {
        std::string service;
        std::string account;
        std::optional<std::string> label;
        std::optional<Bytes> generic;

        friend bool operator==(const Original&, const Original&) = default;
    };

    TrashEntry::Kind kind = TrashEntry::Kind::secret;
    Original original;
    std::string project;
    std::string name;
    TrashEntry::Reason reason = TrashEntry::Reason::deleted;
    std::optional<std::string> batch;
    Date deletedAt;

    // Compact JSON with sorted keys, every key written (absent values as null), "generic" in
    // padded Base64 and "deletedAt" as UTC whole seconds ("2025-03-01T12:34:56Z"). Throws
    // std::invalid_argument for a date outside the years 1 to 9999 or text that isn't UTF-8.
    std::string encode() const;
    // Nothing when the bytes are not such a record: not JSON, a required key missing or null,
    // a wrong type, an unknown kind or reason, bad Base64, or a date in any other form.
    static std::optional<TrashRecord> decode(const Bytes& json);

    friend bool operator==(const TrashRecord&, const TrashRecord&) = default;
};

} // namespace orrindel
