/*
 * Turns a recorded change into a one-edit review in Settings. It refuses while another review is
 * open, plans the restore, and then queues it, reports that nothing would change, or sets an alert
 * when planning throws. No file is written here; that happens when the queued edit is confirmed.
 */
#include "app/filechanges/FileChangesModel.h"

#include "app/model/DisplayPath.h"
#include "core/files/FileUndo.h"

namespace orrindel {

void FileChangesModel::undoFileChange(const FileHistoryEntry& entry) {
    if (refuseWhileReviewOpen("Undo", "in Settings > File Changes"))
        return;
    FileEditPlan plan;
    try {
        plan = FileUndo::plan(entry, services_.history);
    } catch (const std::exception& error) {
        setSettingsAlert(AppAlert::make("Couldn't undo", error.what()));
        return;
    }
    const std::string shown = displayPathInHome(plan.file, services_.home);
    if (plan.isUnchanged()) {
        // Without edits openFileReview builds the summary at once, and no sheet will close to
        // trigger it, so it is shown here.
        openFileReview(FileReviewRequest{
            .inSettings = true, .title = "Undo", .lines = {shown + " is already as it was."}});
        showFileEditSummary();
        return;
    }
    std::string confirm = "Undo";
    if (entry.isFinding())
        confirm = "Restore These Bytes";
    else if (FileUndo::state(entry) == FileUndo::State::changedSince)
        confirm = "Restore Anyway";
    PendingFileEdit edit{.id = QUuid::createUuid(),
                         .plan = std::move(plan),
                         .title = shown,
                         .confirmTitle = std::move(confirm)};
    openFileReview(FileReviewRequest{.inSettings = true, .title = "Undo", .edits = {edit}});
}

} // namespace orrindel
