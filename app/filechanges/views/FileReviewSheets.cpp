/*
 * Turns the model's current review item into a request identity and a matching dialog, and tidies
 * up once that dialog has gone. The presentation table at the end hands these same steps to the
 * windows, while the settings window's presenter calls them directly.
 */
#include "app/filechanges/views/FileReviewSheets.h"

#include "app/application/AppModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/filechanges/views/FileChangesView.h"
#include "app/filechanges/views/FilePreviewSheet.h"
#include "app/filechanges/views/PathCheckSheet.h"

#include <QPointer>

namespace orrindel {

std::optional<QString> fileReviewRequest(const FileChangesModel& model) {
    // Reviews routed to the settings window yield no request here, so the same review isn't shown
    // twice.
    if (model.reviewsInSettings())
        return std::nullopt;
    auto item = model.fileReviewItem();
    if (!item)
        return std::nullopt;
    return QString::fromStdString(item->identity());
}

QDialog* makeFileReviewSheet(FileChangesModel& model, QWidget* window) {
    auto item = model.fileReviewItem();
    if (!item)
        return nullptr;
    // The sheet's callbacks may run after the model is gone; the QPointer then reads null and they
    // do nothing.
    QPointer<FileChangesModel> owner(&model);
    if (std::holds_alternative<FileReviewItem::CheckingPath>(item->value)) {
        model.setPathCheckSheetOnScreen(true);
        return new PathCheckSheet(
            [owner] {
                if (owner)
                    owner->cancelPathCheck();
            },
            window);
    }
    const auto& edit = std::get<PendingFileEdit>(item->value);
    // Copied because edit refers into the local item, which ends with this function, while the
    // callbacks run later.
    const QUuid id = edit.id;
    return new FilePreviewSheet(
        edit.plan, QString::fromStdString(edit.confirmTitle),
        [owner, id] {
            if (owner)
                owner->confirmPendingFileEdit(id);
        },
        [owner, id] {
            if (owner)
                owner->skipPendingFileEdit(id);
        },
        window);
}

void fileReviewSheetGone(FileChangesModel& model) {
    // A path check still showing keeps its on-screen mark; otherwise the mark set by
    // makeFileReviewSheet is taken back before the summary is shown.
    if (!model.showsPathCheck())
        model.setPathCheckSheetOnScreen(false);
    model.showFileEditSummary();
}

WindowPresentations::Presentation fileReviewPresentation() {
    return WindowPresentations::Presentation{
        .request = [](const AppModel& model) { return fileReviewRequest(model.fileChangesArea()); },
        .make =
            [](AppModel& model, QWidget* window) {
                return makeFileReviewSheet(model.fileChangesArea(), window);
            },
        .dismissed = {},
        .overDetail = true,
        .afterGone = [](AppModel& model) { fileReviewSheetGone(model.fileChangesArea()); },
    };
}

QWidget* makeFileChangesTab(FileChangesModel& model, QWidget* parent) {
    return new FileChangesView(model, {}, parent);
}

} // namespace orrindel
