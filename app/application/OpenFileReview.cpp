#include "app/application/OpenFileReview.h"

#include "app/application/AppModel.h"

namespace orrindel {

void openFileReview(AppModel& model, FileReviewRequest request) {
    model.setReviewsInSettings(request.inSettings);
    model.setPendingFileEditTitle(std::move(request.title));
    model.setFileEditIntro(std::move(request.intro));
    std::vector<std::string> lines = model.fileEditResults();
    lines.insert(lines.end(), request.lines.begin(), request.lines.end());
    model.setFileEditResults(std::move(lines));
    model.setPendingFileEdits(std::move(request.edits));
    model.advanceFileEdits();
}

} // namespace orrindel
