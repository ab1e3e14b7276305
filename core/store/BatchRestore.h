#pragma once

#include "core/store/TrashEntry.h"
#include "core/store/TrashError.h"

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// What restoring a deleted project's entries together did, entry by entry.
struct BatchRestore {
    struct Failure {
        // The secret's name, or the project's for its settings entry.
        std::string name;
        std::string message;
        // Only for the project's settings entry, and only when it failed with a TrashError.
        std::optional<TrashError> error;

        friend bool operator==(const Failure&, const Failure&) = default;
    };

    // Names of the secrets put back, in listing order.
    std::vector<std::string> restored;
    // Secret entries left in Recently Deleted because their name is taken now.
    std::vector<TrashEntry> taken;
    // Entries not put back for any other reason.
    std::vector<Failure> failed;

    friend bool operator==(const BatchRestore&, const BatchRestore&) = default;
};

} // namespace orrindel
