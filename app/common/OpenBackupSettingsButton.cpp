/*
 * Writes the tab to show into the model's defaults and then calls the given opener, skipping the
 * write while a file change is under review in settings.
 */
#include "app/common/OpenBackupSettingsButton.h"

#include "app/filechanges/FileChangesModel.h"
#include "kit/CorvoButtonStyle.h"

namespace orrindel {

OpenBackupSettingsButton::OpenBackupSettingsButton(AppModel& model,
                                                   std::function<void()> openSettings,
                                                   QWidget* parent)
    : kit::CorvoButton(QStringLiteral("Open Settings"), parent), model_(model),
      openSettings_(std::move(openSettings)) {
    kit::CorvoButtonStyle::apply(this, kit::CorvoButtonStyle::Role::secondary);
    connect(this, &QPushButton::clicked, this, [this] { press(); });
}

bool OpenBackupSettingsButton::maySwitchTab(const AppModel& model) {
    const FileChangesModel& changes = model.fileChangesArea();
    // Both parts are needed: an open review or alert counts only when reviews take place in the
    // settings window; otherwise the tab is free to switch.
    const bool reviewing =
        changes.reviewsInSettings() && (changes.hasFileReviewOpen() || changes.settingsAlert());
    return !reviewing;
}

void OpenBackupSettingsButton::press() {
    if (maySwitchTab(model_))
        model_.defaults().setText(QStringLiteral("settingsTab"), QStringLiteral("backups"));
    if (openSettings_)
        openSettings_();
}

} // namespace orrindel
