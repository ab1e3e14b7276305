#pragma once

#include "core/store/SecretSummary.h"

#include <QUuid>

#include <string>
#include <vector>

namespace orrindel {

// A move or copy waiting for the user to decide about the secrets whose names the target
// already has: replace them, skip them, or cancel.
struct PendingMove {
    QUuid id;
    std::vector<SecretSummary> summaries;
    // Those of summaries whose name exists in the target.
    std::vector<SecretSummary> clashes;
    std::string target;
    bool copy = false;
    // Select the target and the moved secrets afterwards.
    bool follow = false;

    friend bool operator==(const PendingMove&, const PendingMove&) = default;
};

} // namespace orrindel
