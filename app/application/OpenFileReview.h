#pragma once

#include "app/filechanges/PendingFileEdit.h"

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

class AppModel;

// What every producer of reviewed file changes hands to the review queue.
struct FileReviewRequest {
    // The review and its summary belong to the settings window.
    bool inSettings = false;
    std::string title;
    std::optional<std::string> intro;
    std::vector<std::string> lines;
    std::vector<PendingFileEdit> edits;
};

// Replaces the queue with the request's edits, adds its lines after any already collected and
// builds the summary at once when there is nothing to review. Showing that summary is left to
// the caller.
void openFileReview(AppModel& model, FileReviewRequest request);

} // namespace orrindel
