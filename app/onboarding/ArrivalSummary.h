#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// What has arrived on an additional computer while it waits for its secrets.
struct ArrivalSummary {
    struct Project {
        std::string name;
        int secrets = 0;
        friend bool operator==(const Project&, const Project&) = default;
    };

    // Each project that has arrived, with its number of secrets.
    std::vector<Project> projects;
    // The number of all secrets in the store.
    int secretCount = 0;
    // Whether the backup key record is here; none while the backup key item can't be read.
    std::optional<bool> backupKeyArrived;

    friend bool operator==(const ArrivalSummary&, const ArrivalSummary&) = default;
};

} // namespace orrindel
