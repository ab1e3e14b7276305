/*
 * Prepares the undo of one recorded file change and hands it to the file review; this code writes
 * no file itself. A plan that can't be made becomes an alert, a plan with nothing to do becomes a
 * review without edits, and any other plan becomes a single pending edit.
 */
#include "app/application/AppModel.h"

#include "app/application/OpenFileReview.h"
#include "app/filechanges/DisplayPath.h"
#include "core/files/FileUndo.h"

namespace orrindel {

void AppModel::undoFileChange(const FileHistoryEntry& entry) {
    if (refuseWhileReviewOpen("Undo", "in Settings > File Changes"))
        return;
    FileEditPlan plan;
    try {
        plan = FileUndo::plan(entry, history_);
    } catch (const std::exception& error) {
        setSettingsAlert(AppAlert::make("Couldn't undo", error.what()));
        return;
    }
    // Must be built before the plan is moved into the edit below, because it reads plan.file.
    const std::string shown = displayPathInHome(plan.file, home_);
    if (plan.isUnchanged()) {
        openFileReview(*this, FileReviewRequest{.inSettings = true,
                                                .title = "Undo",
                                                .lines = {shown + " is already as it was."}});
        showFileEditSummary();
        return;
    }
    std::string confirm = "Undo";
    // A finding is tested first, so it keeps its own wording even if the file has also changed
    // since.
    if (entry.isFinding())
        confirm = "Restore These Bytes";
    else if (FileUndo::state(entry) == FileUndo::State::changedSince)
        confirm = "Restore Anyway";
    PendingFileEdit edit{.id = QUuid::createUuid(),
                         .plan = std::move(plan),
                         .title = shown,
                         .confirmTitle = std::move(confirm)};
    openFileReview(*this, FileReviewRequest{.inSettings = true, .title = "Undo", .edits = {edit}});
}

} // namespace orrindel
