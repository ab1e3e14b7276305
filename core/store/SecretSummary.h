#pragma once

#include "core/store/Date.h"
#include "core/store/Secret.h"
#include "core/store/SecretMetadata.h"

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// A secret without its value, as lists show it.
struct SecretSummary {
    std::string project;
    std::string name;
    SecretMetadata metadata;
    std::optional<Date> added;
    std::optional<Date> modified;
    bool isReadOnly = false;

    // The metadata's dates win over the item's own.
    static SecretSummary make(std::string project, std::string name, SecretMetadata metadata,
                              std::optional<Date> created, std::optional<Date> changed,
                              bool isReadOnly);
    // From a stored secret: dates from its metadata only, never read-only.
    static SecretSummary from(const Secret& secret);

    std::string id() const { return project + "/" + name; }
    std::vector<std::string> tags() const {
        return metadata.tags.value_or(std::vector<std::string>{});
    }

    friend bool operator==(const SecretSummary&, const SecretSummary&) = default;
};

} // namespace orrindel
