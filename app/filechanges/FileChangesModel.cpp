/*
 * Holds the model's state and the two operations the other parts build on: reloading the File
 * History and opening a review. Setters pass through assign with the signal of their member, so
 * views learn of each change. Producers of edits hand a request to openFileReview, which fills the
 * review state and lets advanceFileEdits decide whether a summary is due. hasFileReviewOpen
 * combines queue, summary and PATH check into the one answer that guards new actions.
 */
#include "app/filechanges/FileChangesModel.h"

#include "app/model/BackgroundRunner.h"
#include "app/model/Mailbox.h"
#include "app/model/Scheduler.h"

#include <system_error>

namespace orrindel {

FileChangesModel::FileChangesModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

FileChangesModel::~FileChangesModel() {
    if (pathCheckMailbox_)
        pathCheckMailbox_->close();
}

void FileChangesModel::setFileHistory(std::vector<FileHistoryEntry> value) {
    assign(fileHistory_, std::move(value), &FileChangesModel::fileHistoryChanged);
}

void FileChangesModel::setHasLegacyBackups(bool value) {
    assign(hasLegacyBackups_, value, &FileChangesModel::hasLegacyBackupsChanged);
}

void FileChangesModel::setSettingsAlert(std::optional<AppAlert> value) {
    assign(settingsAlert_, std::move(value), &FileChangesModel::settingsAlertChanged);
}

void FileChangesModel::setPendingFileEdits(std::vector<PendingFileEdit> value) {
    assign(pendingFileEdits_, std::move(value), &FileChangesModel::pendingFileEditsChanged);
}

void FileChangesModel::setFileEditResults(std::vector<std::string> value) {
    assign(fileEditResults_, std::move(value), &FileChangesModel::fileEditResultsChanged);
}

void FileChangesModel::setPendingFileEditTitle(std::string value) {
    assign(pendingFileEditTitle_, std::move(value), &FileChangesModel::pendingFileEditTitleChanged);
}

void FileChangesModel::setFileEditIntro(std::optional<std::string> value) {
    assign(fileEditIntro_, std::move(value), &FileChangesModel::fileEditIntroChanged);
}

void FileChangesModel::setReviewsInSettings(bool value) {
    assign(reviewsInSettings_, value, &FileChangesModel::reviewsInSettingsChanged);
}

void FileChangesModel::setFileEditSummary(std::optional<AppAlert> value) {
    assign(fileEditSummary_, std::move(value), &FileChangesModel::fileEditSummaryChanged);
}

void FileChangesModel::setCheckingShellPath(bool value) {
    assign(checkingShellPath_, value, &FileChangesModel::checkingShellPathChanged);
}

void FileChangesModel::setShowsPathCheck(bool value) {
    assign(showsPathCheck_, value, &FileChangesModel::showsPathCheckChanged);
}

void FileChangesModel::reloadFileHistory() {
    std::vector<FileHistoryEntry> entries;
    try {
        entries = services_.history.entries();
    } catch (const std::exception&) {
        // A history that can't be read is shown as an empty list instead of passing the exception
        // on to the caller.
        entries.clear();
    }
    bool legacy = false;
    for (const auto& entry : entries) {
        std::error_code error;
        // With the error code, exists returns false instead of throwing, so a copy that can't be
        // checked counts as gone. One remaining copy settles the answer.
        if (entry.importedFrom && std::filesystem::exists(*entry.importedFrom, error)) {
            legacy = true;
            break;
        }
    }
    setFileHistory(std::move(entries));
    setHasLegacyBackups(legacy);
}

bool FileChangesModel::hasFileReviewOpen() const {
    return !pendingFileEdits_.empty() || fileEditSummary_.has_value() || checkingShellPath_;
}

void FileChangesModel::openFileReview(FileReviewRequest request) {
    setReviewsInSettings(request.inSettings);
    setPendingFileEditTitle(std::move(request.title));
    setFileEditIntro(std::move(request.intro));
    // Lines collected before this review, such as a refusal noted during a PATH check, are kept
    // and come first in its summary.
    std::vector<std::string> lines = fileEditResults_;
    lines.insert(lines.end(), request.lines.begin(), request.lines.end());
    setFileEditResults(std::move(lines));
    // The edits come after title, intro and lines, so whoever reacts to the queue's signal finds
    // those already in place. advanceFileEdits must run last, since it reads them all.
    setPendingFileEdits(std::move(request.edits));
    advanceFileEdits();
}

} // namespace orrindel
