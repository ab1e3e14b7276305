/*
 * Builds the general settings form and keeps its changing parts in step with the objects behind
 * them. The update check box mirrors the updater, with a click treated as a request and not as the
 * new state. The setup row is recomputed from the model whenever the model or its file changes
 * area reports a change. The accent and icon pickers are handed their stores and need no further
 * wiring here.
 */
#include "app/shell/views/GeneralSettingsView.h"

#include "app/application/AppModel.h"
#include "app/common/AppIconPicker.h"
#include "app/common/FollowModel.h"
#include "app/common/SettingsForm.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/shell/BuildInfo.h"
#include "app/shell/SetupAgain.h"
#include "app/shell/UpdateController.h"
#include "kit/AccentPicker.h"
#include "kit/CheckBox.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/CorvoRow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orrindel {

GeneralSettingsView::GeneralSettingsView(AppModel& model, SettingsStore& settings,
                                         kit::AccentStore& accents, UpdateController& updates,
                                         OpenWindow openWindow, QWidget* parent)
    : QWidget(parent), model_(model), openWindow_(std::move(openWindow)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    SettingsSection* appearance = form->addSection(QStringLiteral("Appearance"));
    accentPicker_ = new kit::AccentPicker(accents, kit::Accent::presets());
    appearance->addRow(labelledRow(QStringLiteral("Accent color"), accentPicker_));
    iconPicker_ = new AppIconPicker(settings);
    appearance->addRow(labelledRow(QStringLiteral("App icon"), iconPicker_));

    // Without an updater the section and its check box are not created, so their accessors return
    // null.
    if (updates.hasUpdater()) {
        updatesSection_ = form->addSection(QStringLiteral("Updates"));
        automaticChecks_ = new kit::CheckBox;
        automaticChecks_->setAccessibleName(QStringLiteral("Check for updates automatically"));
        // Set before the toggle handler is connected, so showing the current state sends no
        // request to the updater.
        automaticChecks_->setChecked(updates.automaticallyChecks());
        // The box shows what the updater reports; a click or a screen reader's toggle asks the
        // updater to change.
        connect(automaticChecks_, &QCheckBox::toggled, this, [this, &updates](bool on) {
            // Toggles that merely echo the updater's own report end here, which stops the two
            // connections from calling each other in a circle.
            if (on == updates.automaticallyChecks())
                return;
            {
                // The box steps back to the reported state without emitting another toggle. With
                // checks off, a click gives true, the box returns to false, and the updater is
                // asked for true. Once it reports true, its signal ticks the box; if it never
                // does, the box stays unticked.
                const QSignalBlocker block(automaticChecks_);
                automaticChecks_->setChecked(updates.automaticallyChecks());
            }
            // The handler holds the controller by reference, so the controller must outlive this
            // view.
            updates.setAutomaticallyChecks(on);
        });
        // The box is the receiver, so this connection ends with it.
        connect(&updates, &UpdateController::automaticallyChecksChanged, automaticChecks_,
                &QCheckBox::setChecked);
        updatesSection_->addRow(new kit::CorvoRow(QStringLiteral("Check for updates automatically"),
                                                  UpdateController::versionText(buildInfo()), false,
                                                  std::nullopt, automaticChecks_));
    }

    SettingsSection* setup = form->addSection(QStringLiteral("Setup"));
    showSetupAgain_ = kit::CorvoButtonStyle::make(QStringLiteral("Show Setup Again"),
                                                  kit::CorvoButtonStyle::Role::secondary);
    setupRow_ = new kit::CorvoRow(QStringLiteral("Guided setup"), QString(), false, std::nullopt,
                                  showSetupAgain_);
    setup->addRow(setupRow_);
    connect(showSetupAgain_, &QPushButton::clicked, this,
            [this] { showSetupAgain(model_, openWindow_); });
    followModel(model, this, [this] { refreshSetupRow(); });
    // The row depends on file changes too, so this area is followed besides the model itself.
    connect(&model.fileChangesArea(), &FileChangesModel::changed, this,
            &GeneralSettingsView::refreshSetupRow);
    // The row was made with an empty subtitle; this first call fills it and sets whether the
    // button can be used.
    refreshSetupRow();
}

void GeneralSettingsView::refreshSetupRow() {
    // Text and enabled state come from one answer, so the subtitle and the button describe the
    // same moment.
    SetupAgainRow row = setupAgainRow(model_);
    setupRow_->subtitleLabel()->setText(row.subtitle);
    showSetupAgain_->setEnabled(row.enabled);
}

} // namespace orrindel
