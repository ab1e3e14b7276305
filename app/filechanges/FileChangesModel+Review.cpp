/*
 * Drives the queue of reviewed file edits from the sheet to the closing summary. Confirming or
 * skipping takes the first edit off, adds a result line, stores the shorter queue and calls
 * advanceFileEdits, which turns the intro and the collected lines into one summary when the queue
 * is empty. The summary then waits until showFileEditSummary hands it to the settings window or
 * the host. While an edit, a summary or a PATH check is open, the refuse methods turn new actions
 * away and leave a note.
 */
#include "app/filechanges/FileChangesModel.h"

#include "app/filechanges/FileChangesHost.h"
#include "app/filechanges/FileEditVerb.h"
#include "core/files/FileEdit.h"

#include <filesystem>

namespace orrindel {

namespace {
std::string describe(const std::exception& error) {
    return error.what();
}

std::string joined(const std::vector<std::string>& lines, const std::string& separator) {
    std::string text;
    for (const auto& line : lines) {
        // The test looks at the text so far, not at the position, so leading empty lines get no
        // separator: an empty line followed by a gives just a.
        if (!text.empty())
            text += separator;
        text += line;
    }
    return text;
}

} // namespace

std::optional<FileReviewItem> FileChangesModel::fileReviewItem() const {
    // The PATH check takes precedence over queued edits, so its sheet is shown even if the queue
    // isn't empty.
    if (showsPathCheck_)
        return FileReviewItem{FileReviewItem::CheckingPath{}};
    if (!pendingFileEdits_.empty())
        return FileReviewItem{pendingFileEdits_.front()};
    return std::nullopt;
}

void FileChangesModel::confirmPendingFileEdit(std::optional<QUuid> id) {
    // An id that no longer names the first edit is ignored, so a late or repeated click can't
    // write the edit that moved up behind it.
    if (pendingFileEdits_.empty() || (id && *id != pendingFileEdits_.front().id))
        return;
    std::vector<PendingFileEdit> queue = pendingFileEdits_;
    PendingFileEdit edit = std::move(queue.front());
    queue.erase(queue.begin());
    std::vector<std::string> results = fileEditResults_;
    try {
        FileEdit::apply(edit.plan, services_.history);
        std::string line = edit.title + ": " + fileEditVerb(edit.plan);
        if (edit.doneNote)
            line += ". " + *edit.doneNote;
        results.push_back(std::move(line));
        // Stored before the loop below, because replanFileEdit adds its own lines to a fresh copy
        // of fileEditResults_. Storing afterwards would overwrite them.
        setFileEditResults(std::move(results));
        // Only the first occurrence of the sentence is cut, and only after apply returned, so a
        // failed edit keeps its intro whole.
        if (edit.untrueOnceDone && fileEditIntro_) {
            std::string intro = *fileEditIntro_;
            if (auto at = intro.find(*edit.untrueOnceDone); at != std::string::npos) {
                intro.erase(at, edit.untrueOnceDone->size());
                setFileEditIntro(std::move(intro));
            }
        }
        std::vector<PendingFileEdit> kept;
        for (auto& rest : queue) {
            // Later edits of the file just written were planned against its old content. Each is
            // planned again, or leaves the queue when nothing is left to do or planning fails.
            if (auto replanned = replanFileEdit(std::move(rest), edit.plan.target))
                kept.push_back(std::move(*replanned));
        }
        queue = std::move(kept);
    } catch (const std::exception& error) {
        // A failed edit leaves the queue too; the edits behind it stay with the plans they had.
        results.push_back(edit.title + ": failed (" + describe(error) + ")");
        setFileEditResults(std::move(results));
    }
    setPendingFileEdits(std::move(queue));
    reloadFileHistory();
    advanceFileEdits();
}

std::optional<PendingFileEdit>
FileChangesModel::replanFileEdit(PendingFileEdit edit, const std::filesystem::path& writtenTarget) {
    // Edits of other files, and edits that can't be planned again, keep both their plan and their
    // id.
    if (edit.plan.target != writtenTarget || !edit.replan)
        return edit;
    std::vector<std::string> results = fileEditResults_;
    try {
        FileEditPlan fresh = edit.replan();
        if (fresh.isUnchanged()) {
            results.push_back(edit.title + ": already up to date");
            setFileEditResults(std::move(results));
            return std::nullopt;
        }
        edit.plan = std::move(fresh);
        // The new id makes a confirmation meant for the old plan miss, so changed content has to
        // be reviewed again.
        edit.id = QUuid::createUuid();
        return edit;
    } catch (const std::exception& error) {
        results.push_back(edit.title + ": failed (" + describe(error) + ")");
        setFileEditResults(std::move(results));
        return std::nullopt;
    }
}

void FileChangesModel::skipPendingFileEdit(std::optional<QUuid> id) {
    if (pendingFileEdits_.empty() || (id && *id != pendingFileEdits_.front().id))
        return;
    // Skipping writes no file, so the remaining plans still hold and the File History needs no
    // reload.
    std::vector<PendingFileEdit> queue = pendingFileEdits_;
    const PendingFileEdit edit = std::move(queue.front());
    queue.erase(queue.begin());
    std::vector<std::string> results = fileEditResults_;
    results.push_back(edit.title + ": skipped" + (edit.skipNote ? ". " + *edit.skipNote : ""));
    setFileEditResults(std::move(results));
    setPendingFileEdits(std::move(queue));
    advanceFileEdits();
}

void FileChangesModel::advanceFileEdits() {
    if (!pendingFileEdits_.empty())
        return;
    std::vector<std::string> paragraphs;
    if (fileEditIntro_)
        paragraphs.push_back(*fileEditIntro_);
    if (!fileEditResults_.empty())
        paragraphs.push_back(joined(fileEditResults_, "\n"));
    setFileEditSummary(AppAlert::make(pendingFileEditTitle_, joined(paragraphs, "\n\n")));
    setFileEditIntro(std::nullopt);
    setFileEditResults({});
}

void FileChangesModel::showFileEditSummary() {
    if (!pendingFileEdits_.empty() || !fileEditSummary_)
        return;
    AppAlert summary = *fileEditSummary_;
    // Copied out and cleared before the alert is set, so the finished review no longer counts as
    // open by then.
    setFileEditSummary(std::nullopt);
    if (reviewsInSettings_)
        setSettingsAlert(std::move(summary));
    else
        services_.host.setAlert(std::move(summary));
}

bool FileChangesModel::refuseWhileReviewOpen(const std::string& what, const std::string& where) {
    if (!hasFileReviewOpen())
        return false;
    const std::string note = what +
                             " wasn't started because another change was still open for review. "
                             "Choose it again " +
                             where + ".";
    // A built summary has already consumed the result lines, so the note must go into its message.
    // Otherwise it joins the lines that the coming summary will collect.
    if (fileEditSummary_ && pendingFileEdits_.empty()) {
        setFileEditSummary(
            AppAlert::make(fileEditSummary_->title, fileEditSummary_->message + "\n\n" + note));
    } else {
        std::vector<std::string> results = fileEditResults_;
        results.push_back(note);
        setFileEditResults(std::move(results));
    }
    return true;
}

bool FileChangesModel::refuseWhileFileChangeOpen(const std::string& what) {
    // An open review is tested first because it can carry the note itself; for any other open
    // sheet the host shows an alert right away.
    if (refuseWhileReviewOpen(what, "from the Setup menu"))
        return true;
    if (!services_.host.hasSheetOpen())
        return false;
    services_.host.setAlert(AppAlert::make(what + " wasn't started",
                                           "Another change was still open. Finish or "
                                           "close it, then choose it again from the "
                                           "Setup menu."));
    return true;
}

} // namespace orrindel
