/*
 * Keeps at most one review sheet in step with the first pending edit. Model signals and closed
 * sheets both request a sync, which compares the wanted identity with the shown one and then
 * keeps, dismisses or opens a sheet.
 */
#include "app/filechanges/views/FileReviewPresenter.h"

#include "app/filechanges/FileChangesModel.h"
#include "app/filechanges/views/FilePreviewSheet.h"
#include "app/filechanges/views/FileReviewSheets.h"
#include "app/filechanges/views/PathCheckSheet.h"

#include <QTimer>

namespace orrindel {

FileReviewPresenter::FileReviewPresenter(FileChangesModel& model, QWidget* host)
    : QObject(host), model_(&model), host_(host) {
    for (auto signal :
         {&FileChangesModel::pendingFileEditsChanged, &FileChangesModel::showsPathCheckChanged,
          &FileChangesModel::reviewsInSettingsChanged})
        connect(&model, signal, this, &FileReviewPresenter::scheduleSync);
    scheduleSync();
}

FileReviewPresenter::~FileReviewPresenter() {
    // The sheet's parent is the host's window, so it could outlive this object; the QPointer is
    // null if the window deleted it first.
    if (sheet_)
        delete sheet_.data();
}

QString FileReviewPresenter::wanted() const {
    if (!model_ || !model_->reviewsInSettings() || model_->pendingFileEdits().empty())
        return {};
    return QString::fromStdString(FileReviewItem{model_->pendingFileEdits().front()}.identity());
}

// The model may change several fields in one operation, and a sheet may be finishing its own
// action: decide once things have settled.
void FileReviewPresenter::scheduleSync() {
    syncLater_.request();
}

void FileReviewPresenter::sync() {
    const QString identity = wanted();
    // If edit A is on screen and A is still wanted, nothing happens. If B is wanted, A is
    // dismissed, its finished signal runs closed, which empties sheet_ and shown_, and then B
    // opens.
    if (sheet_ && sheet_->isVisible() && identity == shown_)
        return;
    if (sheet_ && sheet_->isVisible()) {
        if (auto* preview = qobject_cast<FilePreviewSheet*>(sheet_.data()))
            preview->dismiss();
        else if (auto* check = qobject_cast<PathCheckSheet*>(sheet_.data()))
            check->dismiss();
    }
    if (!identity.isEmpty())
        open(identity);
}

void FileReviewPresenter::open(const QString& identity) {
    QDialog* sheet = makeFileReviewSheet(*model_, host_->window());
    if (!sheet)
        return;
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [this, sheet] { closed(sheet); });
    sheet_ = sheet;
    shown_ = identity;
    sheet->open();
}

void FileReviewPresenter::closed(QDialog* sheet) {
    // Only the current sheet may reset the state, so an earlier one finishing late can't erase its
    // successor.
    if (sheet_ == sheet) {
        sheet_ = nullptr;
        shown_.clear();
    }
    sheet->deleteLater();
    QTimer::singleShot(0, this, [this] {
        if (!model_)
            return;
        fileReviewSheetGone(*model_);
        scheduleSync();
    });
}

} // namespace orrindel
