#pragma once

#include <string>
#include <vector>

namespace orrindel {

// What one import of .env keys did. Each list keeps the order of the entries.
struct ImportOutcome {
    // Keys written, plus keys whose stored value already was the imported one.
    int imported = 0;
    // Left alone: the project holds a file secret of that name.
    std::vector<std::string> files;
    // Left alone: the details of the project's secret of that name can't be read.
    std::vector<std::string> unreadable;
    // Left alone: a secret of that name exists now, but the preview didn't offer to replace it.
    std::vector<std::string> appeared;

    friend bool operator==(const ImportOutcome&, const ImportOutcome&) = default;
};

} // namespace orrindel
