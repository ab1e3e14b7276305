/*
 * Keeps an import sheet over one window in step with the model. A change of either flag queues
 * follow(), which opens the sheet or closes it; when the sheet finishes, the model's flag is
 * cleared in turn.
 */
#include "app/transfer/views/ImportPresenter.h"

#include "app/common/SheetMarker.h"
#include "app/model/AppModel.h"

#include <QTimer>

namespace orrindel {

ImportPresenter::ImportPresenter(AppModel& model, QWidget* window, bool forSetupWindow)
    : QObject(window), model_(model), window_(window), forSetupWindow_(forSetupWindow) {
    connect(&model_, &AppModel::changed, this, [this](AppModel::Field field) {
        // The sheet comes up once the model has settled its project and file, which the import
        // link sets right after the flag.
        if (field == AppModel::Field::showingImport || field == AppModel::Field::showsOnboarding)
            QTimer::singleShot(0, this, &ImportPresenter::follow);
    });
    // Flags already set before this presenter existed send no change, so the first look is queued
    // here.
    QTimer::singleShot(0, this, &ImportPresenter::follow);
}

ImportPresenter::~ImportPresenter() {
    // The sheet's parent is the window, not this object. The QPointer is null once the sheet is
    // gone, and deleting null does nothing.
    delete sheet_.data();
}

void ImportPresenter::follow() {
    if (!model_.showingImport() || model_.showsOnboarding() != forSetupWindow_) {
        if (sheet_)
            sheet_->close();
        return;
    }
    // Several changes can queue several calls; the later ones find the sheet already up.
    if (sheet_)
        return;
    auto* sheet = new ImportSheet(model_, model_.importProject(), model_.importFile(), window_);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    new SheetMarker(model_, SheetMarker::Kind::overDetail, sheet);
    auto* typed = new SheetMarker(model_, SheetMarker::Kind::typedInput, sheet);
    connect(&sheet->session(), &ImportSession::changed, typed,
            [typed, sheet] { typed->setPresent(sheet->session().holdsInput()); });
    connect(sheet, &QDialog::finished, this, [this] {
        if (model_.showingImport())
            model_.setShowingImport(false);
    });
    sheet_ = sheet;
    sheet->open();
}

} // namespace orrindel
