// The settings window's content on the offscreen platform: its tabs, their sizes, the General
// tab's pickers and the guided setup's row.

#include "app/shell/views/SettingsView.h"
#include "app/common/AppIconPicker.h"
#include "app/common/SettingsForm.h"
#include "app/deleting/DeletionModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/SettingsTab.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/GeneralSettingsView.h"
#include "app/shell/views/SettingsTabBar.h"
#include "kit/AccentPicker.h"
#include "kit/AccentStore.h"
#include "kit/CorvoRow.h"
#include "kit/HoverTip.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/app/support/ModelFixture.h"

#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace orrindel {
namespace {

// Keeps the switch in a plain bool and announces each write, so a test can see whether the view
// follows the updater. It starts off, so the first click on the box has to turn it on.
class AutomaticUpdater : public Updater {
  public:
    bool canCheckForUpdates() const override { return true; }
    bool automaticallyChecksForUpdates() const override { return on; }
    // The bool is stored before the signal goes out, because a listener that reads the getter in
    // its handler must find the new value. The signal is sent even when the value stays the same.
    void setAutomaticallyChecksForUpdates(bool value) override {
        on = value;
        emit automaticallyChecksForUpdatesChanged();
    }
    void checkForUpdates() override {}
    bool on = false;
};

// Builds the settings window on the first call of view(), not in a set-up step, so that a test can
// first store what the window should find when it opens.
class SettingsViewTest : public testing::ModelFixture {
  protected:
    // A model past its guided setup, which a first load would otherwise show.
    AppModel& onboardedModel() {
        // Stored before the model loads, since the load is what would otherwise bring up the
        // setup.
        settings->setText(QStringLiteral("onboardingState"), QStringLiteral("finished"));
        return loadedModel();
    }
    // `withUpdater` counts only in the call that builds the window; later calls return the same
    // window whatever they pass. A test that needs the updates section must therefore say
    // view(true) the first time, and may say view() afterwards.
    SettingsView& view(bool withUpdater = false) {
        if (!view_) {
            // The third argument is the reverse of `withUpdater`: with true there, General is
            // expected to have no updates section.
            updates_ = std::make_unique<UpdateController>(
                QStringLiteral("https://updates.example.org/a.xml"),
                QString::fromLatin1(QByteArray(32, 'k').toBase64()), !withUpdater,
                [](const QString&, const QString&) {
                    return std::make_unique<AutomaticUpdater>();
                });
            // Events queued so far are delivered before the window is built.
            QCoreApplication::processEvents();
            // The accents share the fixture's settings, so a test can read a chosen accent back
            // from there.
            accents_ = std::make_unique<kit::AccentStore>(settings->settings());
            // The model is loaded inside this initializer, so the tests touch `model` only after
            // their first view().
            view_ = std::make_unique<SettingsView>(SettingsView::Setup{
                .model = onboardedModel(),
                .settings = *settings,
                .accents = *accents_,
                .updates = *updates_,
                .openWindow = [this](const std::string& id) { opened.push_back(id); },
                .fileChanges = [](QWidget* parent) { return new QLabel("file changes", parent); },
            });
            // A child widget counts as visible only once its window is shown, and the tests ask
            // isVisible() of the tabs' content.
            view_->show();
        }
        return *view_;
    }
    // The ids the view asked to open, in order. Nothing is really opened.
    std::vector<std::string> opened;

  private:
    // Members are destroyed in reverse order, so the window goes first, while the controller and
    // the accents it was given still exist. Keep `view_` last.
    std::unique_ptr<UpdateController> updates_;
    std::unique_ptr<kit::AccentStore> accents_;
    std::unique_ptr<SettingsView> view_;
};

TEST_F(SettingsViewTest, AStoredTabThatNamesNoTabOpensGeneral) {
    settings->setText(settingsTabKey, QStringLiteral("appearance"));
    EXPECT_EQ(view().tab(), SettingsTab::general);
    EXPECT_TRUE(view().general()->isVisible());
    EXPECT_EQ(view().windowTitle(), "Settings \u2014 General");
    EXPECT_TRUE(view().tabBar()->button(SettingsTab::general)->isChecked());
}

// The first value is stored before the window exists and tests how it opens. The second is stored
// while it is open, and the tab is expected to change at once, with no event loop in between.
TEST_F(SettingsViewTest, TheWindowOpensOnTheTabAnotherWindowStoredAndFollowsIt) {
    settings->setText(settingsTabKey, QStringLiteral("fileChanges"));
    EXPECT_EQ(view().tab(), SettingsTab::fileChanges);
    settings->setText(settingsTabKey, QStringLiteral("backups"));
    EXPECT_EQ(view().tab(), SettingsTab::backups);
    EXPECT_EQ(view().windowTitle(), "Settings \u2014 Backups");
    EXPECT_TRUE(view().tabBar()->button(SettingsTab::backups)->isChecked());
}

TEST_F(SettingsViewTest, PressingATabStoresItAndShowsItAsTheTitle) {
    QTest::mouseClick(view().tabBar()->button(SettingsTab::fileChanges), Qt::LeftButton);
    EXPECT_EQ(settings->text(settingsTabKey), "fileChanges");
    EXPECT_EQ(view().windowTitle(), "Settings \u2014 File Changes");
    EXPECT_TRUE(view().content(SettingsTab::fileChanges)->isVisible());
    EXPECT_FALSE(view().general()->isVisible());

    // A checkable button on its own would uncheck itself at a second click, leaving no tab
    // selected.
    QTest::mouseClick(view().tabBar()->button(SettingsTab::fileChanges), Qt::LeftButton);
    EXPECT_EQ(view().tab(), SettingsTab::fileChanges)
        << "pressing the selected tab changes nothing";
    EXPECT_TRUE(view().tabBar()->button(SettingsTab::fileChanges)->isChecked());
}

TEST_F(SettingsViewTest, FileChangesIs240HighWhileTheHistoryIsEmptyAnd460After) {
    view().selectTab(SettingsTab::fileChanges);
    EXPECT_EQ(view().width(), 600);
    EXPECT_EQ(view().content(SettingsTab::fileChanges)->height(), 240);
    // A default entry will do: only whether the history is empty decides the height.
    FileHistoryEntry entry;
    model->fileChangesArea().setFileHistory({entry});
    EXPECT_EQ(view().content(SettingsTab::fileChanges)->height(), 460);
    model->fileChangesArea().setFileHistory({});
    EXPECT_EQ(view().content(SettingsTab::fileChanges)->height(), 240);
}

TEST_F(SettingsViewTest, WithoutAnUpdaterGeneralHasNoUpdatesSection) {
    GeneralSettingsView* general = view().general();
    EXPECT_EQ(general->updatesSection(), nullptr);
    // Looks through all the labels below General too, so a heading left behind without its section
    // is also caught.
    for (QLabel* label : general->findChildren<QLabel*>())
        EXPECT_NE(label->text(), "Updates");
    EXPECT_EQ(view().width(), 600);
    // The tab is as high as its content asks for, with no gap where the section would be.
    EXPECT_EQ(general->height(), general->sizeHint().height());
}

TEST_F(SettingsViewTest, WithAnUpdaterTheSwitchFollowsTheUpdater) {
    GeneralSettingsView* general = view(true).general();
    ASSERT_NE(general->updatesSection(), nullptr);
    QCheckBox* box = general->automaticChecks();
    EXPECT_FALSE(box->isChecked());
    box->click();
    // Several rounds, as handling one event can queue another. The box must still be checked once
    // the updater's answer has come back.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(box->isChecked());
}

// The bogus name is stored before the window is built, so it is what the picker reads first. Cell
// 0 stands in for it, and cell 4 then stores "ember".
TEST_F(SettingsViewTest, TheIconPickerSelectsTheDefaultForABogusChoiceAndStoresAClick) {
    settings->setText(appIconKey, QStringLiteral("nebula"));
    AppIconPicker* picker = view().general()->iconPicker();
    // Stops here if the count is wrong, since cells 0 and 4 are indexed below.
    ASSERT_EQ(picker->cells().size(), 6u);
    EXPECT_TRUE(picker->cells()[0]->isChecked());
    EXPECT_EQ(kit::HoverTip::of(picker->cells()[0]), "Starlight");
    QTest::mouseClick(picker->cells()[4], Qt::LeftButton);
    EXPECT_EQ(settings->text(appIconKey), "ember");
    EXPECT_TRUE(picker->cells()[4]->isChecked());
    EXPECT_FALSE(picker->cells()[0]->isChecked());
}

TEST_F(SettingsViewTest, TheAccentPickerStoresTheChosenPreset) {
    auto* picker = view().general()->accentPicker();
    ASSERT_FALSE(picker->swatches().empty());
    // Compares the last swatch with the last preset, so the test survives a change in the number
    // of presets but needs both lists in the same order.
    QAbstractButton* last = picker->swatches().back();
    last->click();
    EXPECT_EQ(settings->settings().value(kit::AccentStore::key).toString(),
              kit::Accent::presets().back().id);
}

// Each obstacle is set alone and removed before the next, so each must disable the button by
// itself.
TEST_F(SettingsViewTest, ShowSetupAgainIsOfferedOnlyWhileNothingIsOpen) {
    GeneralSettingsView* general = view().general();
    QPushButton* again = general->showSetupAgainButton();
    EXPECT_TRUE(again->isEnabled());
    EXPECT_EQ(general->setupRow()->subtitleLabel()->text(),
              "Walk through kelto, agents, secrets and backups again.");

    model->sheets().setTypedInputSheets({QUuid::createUuid()});
    EXPECT_FALSE(again->isEnabled());
    EXPECT_EQ(general->setupRow()->subtitleLabel()->text(),
              "Finish or close what's open in the Orrindel window first.");
    model->sheets().setTypedInputSheets({});
    model->selection().setDetailHasUnsavedChanges(true);
    EXPECT_FALSE(again->isEnabled());
    model->selection().setDetailHasUnsavedChanges(false);
    model->deletionArea().setPendingRestoreConflicts({RestoreConflict{.id = QUuid::createUuid(),
                                                                      .entry = {},
                                                                      .suggestedName = "TOKEN 2",
                                                                      .message = std::nullopt}});
    EXPECT_FALSE(again->isEnabled()) << "a restore conflict waits for an answer";
    model->deletionArea().setPendingRestoreConflicts({});
    EXPECT_TRUE(again->isEnabled());

    // The fixture only records the request, so the row's new text can't depend on a setup window
    // being there.
    QTest::mouseClick(again, Qt::LeftButton);
    EXPECT_TRUE(model->showsOnboarding());
    EXPECT_EQ(opened, std::vector<std::string>{"setup"});
    EXPECT_FALSE(again->isEnabled());
    EXPECT_EQ(general->setupRow()->subtitleLabel()->text(), "Setup is open in its own window.");
}

// A screen reader's action on a checkable control: "Toggle", not a click.
void toggleAccessibly(QAbstractButton* button) {
    // ASSERT macros leave only this helper, which must return void for them; the calling test goes
    // on.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    const QStringList actions = accessible->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    // Toggling a button emits toggled but not clicked, so a control that listens only for clicks
    // would change its look and store nothing.
    accessible->actionInterface()->doAction(actions.front());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST_F(SettingsViewTest, EveryTabNamesItsControlsAndReadsItsLabelsAsShown) {
    for (SettingsTab tab : allSettingsTabs) {
        // The gaps are looked for among visible widgets only, so each tab has to be shown in turn.
        view(true).selectTab(tab);
        // ADD_FAILURE doesn't stop the test, so one run lists the gaps of all the tabs.
        for (const std::string& gap : testing::accessibilityGaps(&view()))
            ADD_FAILURE() << title(tab).toStdString() << ": " << gap;
    }
}

TEST_F(SettingsViewTest, TheirAccessibleTogglesChooseTabsIconsAccentsAndUpdates) {
    GeneralSettingsView* general = view(true).general();
    // Each is one of an exclusive choice: a radio button, not a check box.
    std::vector<QAbstractButton*> choices{view().tabBar()->button(SettingsTab::backups),
                                          general->iconPicker()->cells()[4],
                                          general->accentPicker()->swatches().back()};
    for (QAbstractButton* choice : choices)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(choice)->role(), QAccessible::RadioButton)
            << choice->accessibleName().toStdString();
    toggleAccessibly(general->iconPicker()->cells()[4]);
    EXPECT_EQ(settings->text(appIconKey), "ember");
    EXPECT_TRUE(general->iconPicker()->cells()[4]->isChecked());

    toggleAccessibly(general->accentPicker()->swatches().back());
    EXPECT_EQ(settings->settings().value(kit::AccentStore::key).toString(),
              kit::Accent::presets().back().id);

    // Unlike the radio buttons above, this box can be switched back: off, on, then off again.
    toggleAccessibly(general->automaticChecks());
    EXPECT_TRUE(general->automaticChecks()->isChecked());
    toggleAccessibly(general->automaticChecks());
    EXPECT_FALSE(general->automaticChecks()->isChecked());

    // Comes last because it leaves General, whose controls the earlier steps act on.
    toggleAccessibly(view().tabBar()->button(SettingsTab::backups));
    EXPECT_EQ(view().tab(), SettingsTab::backups);
    EXPECT_EQ(settings->text(settingsTabKey), "backups");
}

} // namespace
} // namespace orrindel
