#include "app/editor/AddSecretPresenter.h"

#include "app/common/SheetMarker.h"

#include <QTimer>
#include <QWidget>

namespace orrindel {

AddSecretPresenter::AddSecretPresenter(AppModel& model, QWidget* window, bool forSetupWindow)
    : QObject(window), model_(model), window_(window), forSetupWindow_(forSetupWindow) {
    connect(&model_, &AppModel::changed, this, [this](AppModel::Field field) {
        // The sheet comes up once the model has decided whether it may; its marker would
        // otherwise count against its own opening.
        if (field == AppModel::Field::showingAddSecret || field == AppModel::Field::showsOnboarding)
            QTimer::singleShot(0, this, [this] { follow(); });
    });
    follow();
}

AddSecretPresenter::~AddSecretPresenter() {
    delete sheet_.data();
}

void AddSecretPresenter::follow() {
    if (!model_.showingAddSecret() || model_.showsOnboarding() != forSetupWindow_) {
        if (sheet_)
            sheet_->close();
        return;
    }
    if (sheet_)
        return;
    // Each sheet starts empty.
    auto* sheet = new AddSecretSheet(model_, model_.addSecretProject(), window_);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    new SheetMarker(model_, SheetMarker::Kind::overDetail, sheet);
    connect(sheet, &QDialog::finished, this, [this] {
        if (model_.showingAddSecret())
            model_.setShowingAddSecret(false);
    });
    sheet_ = sheet;
    sheet->open();
}

} // namespace orrindel
