#pragma once

#include "app/filechanges/PendingFileEdit.h"

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// What every producer of reviewed file changes hands to the review queue.
struct FileReviewRequest {
    // The review and its summary belong to the settings window.
    bool inSettings = false;
    std::string title;
    std::optional<std::string> intro;
    std::vector<std::string> lines;
    std::vector<PendingFileEdit> edits;
};

} // namespace orrindel
