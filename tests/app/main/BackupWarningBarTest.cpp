// The backup warning bar over a real backup controller (in-memory store, fake clock), and the
// "Open Settings" button's choice of tab.

#include "app/main/BackupWarningBar.h"
#include "app/common/OpenBackupSettingsButton.h"
#include "app/filechanges/FileChangesModel.h"
#include "tests/app/backups/ControllerFixture.h"
#include "tests/app/support/ModelFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace orrindel {
namespace {

class BackupWarningBarTest : public testing::ControllerFixture {};

TEST_F(BackupWarningBarTest, ShowsTheControllersWarningAndHidesWithoutOne) {
    make();
    QWidget window;
    auto& bar = *new BackupWarningBar(new QPushButton(QStringLiteral("Open Settings")), &window);
    bar.follow(&controller());
    window.show();
    // Off: no bar at all.
    EXPECT_FALSE(bar.isVisible());

    ASSERT_TRUE(turnOn().ok());
    addSecretItem("NEW", "value");
    controller().noteChange();
    clock_.advance(86'401);
    bar.follow(&controller());
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.messageLabel()->text(),
              "Backups haven't worked for a day: changes made since then are still waiting to be "
              "backed up.");

    // A successful backup clears it as soon as the controller says so.
    ASSERT_TRUE(backUpNow().ok());
    EXPECT_EQ(controller().warning(), std::nullopt);
    EXPECT_FALSE(bar.isVisible());

    bar.follow(nullptr);
    EXPECT_FALSE(bar.isVisible());
}

class OpenBackupSettingsTest : public testing::ModelFixture {};

TEST_F(OpenBackupSettingsTest, SwitchesToBackupsUnlessAReviewHoldsTheSettingsWindow) {
    loadedModel();
    int opened = 0;
    OpenBackupSettingsButton button(*model, [&] { ++opened; });
    EXPECT_EQ(button.text(), "Open Settings");
    settings->setText("settingsTab", "general");
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(settings->text("settingsTab"), std::optional<QString>("backups"));

    // Reviewing in the settings window with an alert up: the tab stays, the window still opens.
    settings->setText("settingsTab", "fileChanges");
    model->fileChangesArea().setReviewsInSettings(true);
    model->fileChangesArea().setSettingsAlert(AppAlert::make("Title", "Message"));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(settings->text("settingsTab"), std::optional<QString>("fileChanges"));

    // Reviews happen in the main window: the settings window is free to switch.
    model->fileChangesArea().setReviewsInSettings(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(settings->text("settingsTab"), std::optional<QString>("backups"));
}

} // namespace
} // namespace orrindel
