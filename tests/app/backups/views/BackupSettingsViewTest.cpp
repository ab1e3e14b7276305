// The Backups tab on the offscreen platform with the real controller: turning on through its
// sheet, what a running action disables, the folder change and the export through the panels,
// and the restore sheet from choosing a file to its outcome.

#include "app/backups/views/BackupSettingsView.h"
#include "app/backups/BackupRestoreSession.h"
#include "app/backups/views/BackupRestoreSheet.h"
#include "app/backups/views/BackupSheets.h"
#include "app/backups/views/ChangePasswordSheet.h"
#include "app/backups/views/RestoreChecklist.h"
#include "app/backups/views/TurnOnSheet.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/shell/SettingsTab.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/SettingsView.h"
#include "kit/AccentStore.h"
#include "kit/CorvoRow.h"
#include "kit/ElidedLabel.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/app/support/HeldKeyRead.h"

#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

#include <fstream>

namespace orrindel::testing {
namespace {

// The names a screen reader finds inside a widget: its accessible children, all the way down.
QStringList accessibleNamesWithin(QWidget* widget) {
    QStringList names;
    // The lambda is kept in a std::function captured by reference because it calls itself. Each
    // name is added before those below it, so the list runs from parent to child. The loop tests
    // node as well as the index, so a widget without an accessible interface gives an empty list
    // instead of a null dereference.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; node && i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            // child(i) may return null even for an index below childCount(), so it is checked
            // before its name is read.
            if (!child)
                continue;
            names << child->text(QAccessible::Name);
            walk(child);
        }
    };
    walk(QAccessible::queryAccessibleInterface(widget));
    return names;
}

// Builds the tab on demand over the model and controller of the base fixture. A test calls
// modelWithBackups() first, since tab() dereferences both, and then drives the widgets as a user
// would, waiting on conditions because the controller's results arrive through the event loop.
class BackupSettingsViewTest : public BackupModelFixture {
  protected:
    // Made on the first call, so whatever a test sets up before that call is what the tab finds
    // when it is built. Some tests call tab() on its own for just this: to have the tab in place
    // before the next step changes something. It is shown and exposed because isVisible() on a
    // form stays false until its window is shown.
    BackupSettingsView& tab() {
        if (!tab_) {
            tab_ = std::make_unique<BackupSettingsView>(*model, *controller);
            tab_->resize(600, 700);
            tab_->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(tab_.get()));
        }
        return *tab_;
    }
    // Polls for up to 30 seconds until the tab has a sheet of the type asked for. The cast is
    // repeated at each poll, so a dialog of another type counts as not there yet. A timeout
    // records a failure and returns null without ending the test, which is why callers follow with
    // ASSERT_TRUE(sheet).
    template <class Sheet> Sheet* waitForSheet() {
        Sheet* sheet = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (sheet = qobject_cast<Sheet*>(tab().sheetDialog())) != nullptr; },
            30'000));
        return sheet;
    }
    // Two minutes is a ceiling, not a delay: qWaitFor runs the event loop and returns as soon as
    // the condition holds. Running events is also what lets a result queued to this thread arrive
    // during the wait.
    static bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 120'000);
    }
    void TearDown() override {
        // Looks at tab_ directly, because tab() would build a new tab in a test that never made
        // one. An open sheet is closed while the tab that reports it still exists.
        if (tab_ && tab_->sheetDialog())
            tab_->sheetDialog()->close();
        // Destroyed here, while the model and controller it was built on are still alive in the
        // base fixture.
        tab_.reset();
    }

    std::unique_ptr<BackupSettingsView> tab_;
};

TEST_F(BackupSettingsViewTest, TurningOnThroughTheSheetShowsTheFirstBackup) {
    modelWithBackups();
    addSecret("web", "API_KEY");
    // The secret was added after the model was built, so the model reads the store again before
    // the tab is made.
    model->reload();
    EXPECT_TRUE(tab().offForm()->isVisible());
    EXPECT_FALSE(tab().onForm()->isVisible());
    QTest::mouseClick(tab().turnOnButton(), Qt::LeftButton);
    auto* sheet = waitForSheet<TurnOnSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(tab().sheet(), BackupSheet::turnOn);
    sheet->passwordField()->setText(password);
    sheet->againField()->setText(password);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    // The work goes on after the click, and the sheet's disappearance marks its success: a refused
    // attempt would keep the sheet open with an error. The forms are compared only after that.
    ASSERT_TRUE(waitFor([&] { return tab().sheetDialog() == nullptr; }));
    EXPECT_FALSE(tab().sheet());
    EXPECT_TRUE(tab().onForm()->isVisible());
    EXPECT_EQ(tab().lastBackupRow()->titleLabel()->fullText(), "Last backup from this computer");
    EXPECT_NE(tab().lastBackupText(), "None yet");
    // The count can come later than the end of the sheet, so it has its own wait. The prefix with
    // its comma pins both number and singular: neither "11 backups, " nor "1 backups, " would
    // match.
    ASSERT_TRUE(waitFor([&] { return tab().countText().startsWith("1 backup, "); }))
        << tab().countText().toStdString();
    const auto files = backupFiles();
    ASSERT_EQ(files.size(), 1u);
    // Opening the file with the password typed into the sheet shows that this password protects
    // it, and the search by account shows that the secret really is in the backup and not just
    // counted by the tab.
    const auto snapshot = readBackup(files.front(), password);
    EXPECT_TRUE(std::any_of(snapshot.records.begin(), snapshot.records.end(),
                            [](const BackupRecord& r) { return r.account == "API_KEY"; }));
    EXPECT_EQ(tab().folderRow()->titleLabel()->fullText(), "Orrindel Backups");
}

// Until the keyring answers the backup key's first read, the tab tells neither that backups are
// off nor how they run, only that it is checking.
TEST_F(BackupSettingsViewTest, BeforeTheKeyringAnswersTheTabSaysNeitherOffNorOn) {
    modelWithBackups();
    // A first round turns backups on so that the store holds a key. Without it the released read
    // would find none, and the tab would end on the off form.
    turnOn();
    HeldKeyRead held;
    held.answerWith(BackupController::readKeyItem(model->store()));
    // The replaced read has to be in place before modelWithBackups() runs again, because the
    // controller built there starts reading the key at once. It then stays in the reading state
    // until release(), which gives the test time to look at the tab.
    keyItem = held.read();
    modelWithBackups();
    EXPECT_EQ(controller->keyState(), BackupKeyState::reading);
    EXPECT_FALSE(tab().offForm()->isVisible());
    EXPECT_FALSE(tab().onForm()->isVisible());
    EXPECT_TRUE(tab().readingForm()->isVisible());
    held.release();
    ASSERT_TRUE(waitFor([&] { return tab().onForm()->isVisible(); }));
    EXPECT_FALSE(tab().offForm()->isVisible());
    EXPECT_FALSE(tab().readingForm()->isVisible());
    // Guards the test itself: the answer must have come from release() above and not from the held
    // read's own deadline.
    EXPECT_FALSE(held.answeredByDeadline());
}

TEST_F(BackupSettingsViewTest, TheButtonsOfTheTabSayWhatTheyChange) {
    modelWithBackups();
    turnOn();
    tab();
    QStringList names;
    for (QPushButton* button :
         {tab().backUpNowButton(), tab().showFolderButton(), tab().changeFolderButton(),
          tab().verifyButton(), tab().changePasswordButton(), tab().exportButton(),
          tab().restoreButton()})
        names << accessibleName(button);
    // The name carries what is changed, while the visible text stays short. Read aloud without its
    // surroundings, a bare "Change" wouldn't tell the folder button from another.
    EXPECT_EQ(accessibleName(tab().changeFolderButton()), "Change Backup Folder");
    EXPECT_EQ(accessibleName(tab().changePasswordButton()), "Change Backup Password");
    EXPECT_EQ(tab().changeFolderButton()->text(), "Change") << "the button still shows Change";
    // The set drops duplicates, so equal sizes mean that no two names are the same. Seven buttons
    // must leave seven names; if two were both read as "Change", the set would hold six.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
        << names.join(" | ").toStdString();
}

TEST_F(BackupSettingsViewTest, ARunningActionDisablesTheTabsActionsButNotShowInFileManager) {
    modelWithBackups();
    turnOn();
    // Built before the action starts, so the checks below cover a tab that is already showing and
    // has to follow the controller's change.
    tab();
    controller->backUpNow(true);
    // No events run between the call and these checks, so the controller must be busy, and the tab
    // must have followed, by the time backUpNow() returns.
    ASSERT_TRUE(controller->busy());
    EXPECT_TRUE(tab().showsProgress());
    for (QPushButton* button :
         {tab().backUpNowButton(), tab().changeFolderButton(), tab().verifyButton(),
          tab().changePasswordButton(), tab().exportButton(), tab().restoreButton()})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    // Left out of the list above on purpose: a running backup doesn't keep the user from looking
    // at the folder.
    EXPECT_TRUE(tab().showFolderButton()->isEnabled());
    // The same six buttons are checked again once the controller is idle, since one left disabled
    // would stay unusable after the action has ended.
    ASSERT_TRUE(waitFor([&] { return !controller->busy(); }));
    EXPECT_FALSE(tab().showsProgress());
    for (QPushButton* button :
         {tab().backUpNowButton(), tab().changeFolderButton(), tab().verifyButton(),
          tab().changePasswordButton(), tab().exportButton(), tab().restoreButton()})
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
}

TEST_F(BackupSettingsViewTest, ShowInFileManagerWithNoFileManagerSaysSoInTheTabsAlert) {
    modelWithBackups();
    turnOn();
    // The desktop's own way to show the folder, with nothing on this platform to show it.
    tab().showFolderButton()->click();
    // The alert isn't there as soon as the click returns, so the wait covers both its existence
    // and its being on screen, and tests the pointer first.
    ASSERT_TRUE(waitFor([&] { return tab().alertBox() && tab().alertBox()->isVisible(); }));
    EXPECT_EQ(tab().alertBox()->text(), "Orrindel couldn't open a file manager.");
    EXPECT_EQ(tab().alertBox()->informativeText(), "");
}

TEST_F(BackupSettingsViewTest, PausedChangesKeepTurnOnAndChangePasswordWaitingButNotRestore) {
    modelWithBackups();
    model->onboardingArea().setAwaitingSync(true);
    EXPECT_FALSE(tab().turnOnButton()->isEnabled());
    EXPECT_EQ(tab().turnOnButton()->toolTip(), "Paused until your secrets arrive");
    // The pause is lifted so that turnOn() can do its work, then set again: Turn On can only be
    // judged while backups are off, and Change Password only while they are on.
    model->onboardingArea().setAwaitingSync(false);
    turnOn();
    model->onboardingArea().setAwaitingSync(true);
    EXPECT_FALSE(tab().changePasswordButton()->isEnabled());
    EXPECT_TRUE(tab().restoreButton()->isEnabled())
        << "an additional computer gets its secrets by restoring a backup";
    EXPECT_TRUE(tab().verifyButton()->isEnabled());
    EXPECT_TRUE(tab().exportButton()->isEnabled());
}

// A folder's or file's name can hold what breaks a line, hides in it or turns it around: the
// folder's row and the export's alert show it escaped, as the tool lists names.
TEST_F(BackupSettingsViewTest, AnOddFolderAndFileNameShowEscaped) {
    modelWithBackups();
    turnOn();
    const auto moved = home() / "Back\u202Eups\n\x1b[31m";
    panels->answers = {moved};
    QTest::mouseClick(tab().changeFolderButton(), Qt::LeftButton);
    // Waits for the end of the action as well as for the new folder, because Export is disabled
    // while the controller is busy and a click on it would do nothing.
    ASSERT_TRUE(waitFor([&] { return controller->folder() == moved && !controller->busy(); }));
    EXPECT_EQ(tab().folderRow()->titleLabel()->fullText(), "Back\\u202eups\\n\\x1b[31m");
    auto* path = qobject_cast<kit::ElidedLabel*>(tab().folderRow()->subtitleLabel());
    ASSERT_TRUE(path);
    // The name is shown twice, alone in the title and at the end of the whole path in the
    // subtitle, so both places have to escape it.
    EXPECT_EQ(path->fullText().toStdString(), home().string() + "/Back\\u202eups\\n\\x1b[31m");

    panels->answers = {home() / "copy\u202E\n.orrindel-backup"};
    QTest::mouseClick(tab().exportButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return tab().alertBox() != nullptr; }));
    EXPECT_EQ(tab().alertBox()->informativeText(),
              "Saved copy\\u202e\\n.orrindel-backup. It opens with your current backup password.");
}

TEST_F(BackupSettingsViewTest, ChangingTheFolderAndExportingGoThroughThePanels) {
    modelWithBackups();
    turnOn();
    const auto moved = home() / "Elsewhere";
    // The answer is set before the click because the panel is answered from this list. What the
    // tab asked for is kept in requests, and it is there as soon as the click returns, so it is
    // checked without a wait.
    panels->answers = {moved};
    QTest::mouseClick(tab().changeFolderButton(), Qt::LeftButton);
    ASSERT_EQ(panels->requests.size(), 1u);
    EXPECT_TRUE(panels->requests[0].chooseFolders);
    EXPECT_EQ(panels->requests[0].startFolder, home());
    // The chosen folder becomes the backup folder itself, with nothing appended to its path.
    ASSERT_TRUE(waitFor([&] { return controller->folder() == moved && !controller->busy(); }));
    // A folder change that works ends without an alert, unlike an export. The wait for the
    // export's alert further down relies on there being none yet.
    EXPECT_FALSE(tab().alertBox());
    EXPECT_EQ(tab().folderRow()->titleLabel()->fullText(), "Elsewhere");

    // A cancelled save panel does nothing.
    panels->answers = {std::nullopt};
    QTest::mouseClick(tab().exportButton(), Qt::LeftButton);
    EXPECT_FALSE(tab().alertBox());
    const auto destination = home() / "copy.orrindel-backup";
    panels->answers = {destination};
    QTest::mouseClick(tab().exportButton(), Qt::LeftButton);
    // The last request is taken because the cancelled panel left one too. The reference points
    // into requests, so it is read before another panel is asked for.
    const PanelRequest& save = panels->requests.back();
    EXPECT_EQ(save.kind, PanelRequest::Kind::save);
    EXPECT_TRUE(save.canCreateFolders);
    // The suggested name is checked at its two ends, the application's name and the computer's
    // name with the extension; what stands between them isn't pinned.
    EXPECT_TRUE(save.fileName.starts_with("Orrindel "));
    EXPECT_TRUE(save.fileName.ends_with(" Test Computer.orrindel-backup"));
    ASSERT_TRUE(waitFor([&] { return tab().alertBox() != nullptr; }));
    EXPECT_EQ(tab().alertBox()->text(), "Exported");
    EXPECT_EQ(tab().alertBox()->informativeText(),
              "Saved copy.orrindel-backup. It opens with your current backup password.");
    // The box can exist before it is on screen, so its exposure is awaited before its
    // accessibility is examined.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab().alertBox(), 30'000));
    EXPECT_EQ(accessibilityGaps(tab().alertBox()), std::vector<std::string>{});
    // Bears out what the alert has just told the user: the copy opens with the current backup
    // password.
    EXPECT_NO_THROW(readBackup(destination, password));
}

TEST_F(BackupSettingsViewTest, AChangedPasswordEndsInTheTabsAlert) {
    modelWithBackups();
    turnOn();
    QTest::mouseClick(tab().changePasswordButton(), Qt::LeftButton);
    auto* sheet = waitForSheet<ChangePasswordSheet>();
    ASSERT_TRUE(sheet);
    sheet->currentField()->setText(password);
    // At 22 characters this is over the minimum of 12, so the sheet passes it on to the
    // controller.
    sheet->newField()->setText("a brand new passphrase");
    sheet->againField()->setText("a brand new passphrase");
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    // The success is told by the tab and not by the sheet, so the sheet must already be gone when
    // the alert is there, as the last check confirms.
    ASSERT_TRUE(waitFor([&] { return tab().alertBox() != nullptr; }));
    EXPECT_EQ(tab().alertBox()->text(), "Password changed");
    EXPECT_FALSE(tab().sheetDialog());
}

TEST_F(BackupSettingsViewTest, TheRestoreSheetWalksFromFileToOutcomeAndForgetsOnClose) {
    modelWithBackups();
    // Gives a backup file and a store that differs from it. As the checks below show, S3 has
    // another value now and T1 is missing from Recently Deleted. The reload lets the model see the
    // store in this state.
    const auto file = restoreScenario(memory);
    model->reload();
    QTest::mouseClick(tab().restoreButton(), Qt::LeftButton);
    auto* sheet = waitForSheet<BackupRestoreSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->fileText(), "None chosen");
    // A password alone must not enable Open while no file is chosen. The x stays in the field,
    // which is why the text further down is "xwrong".
    QTest::keyClicks(sheet->passwordField(), "x");
    EXPECT_FALSE(sheet->openButton()->isEnabled());
    panels->answers = {file};
    QTest::mouseClick(sheet->chooseButton(), Qt::LeftButton);
    // The extension is given without its dot, and the panel starts in the current backup folder.
    EXPECT_EQ(panels->requests.back().extensions, std::vector<std::string>{"orrindel-backup"});
    EXPECT_EQ(panels->requests.back().startFolder, controller->folder());
    EXPECT_EQ(sheet->fileText(), QString::fromStdString(file.filename().string()));

    QTest::keyClicks(sheet->passwordField(), "wrong");
    QTest::mouseClick(sheet->openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !sheet->errorText().isEmpty(); }));
    EXPECT_EQ(sheet->errorText(), "That password doesn't open this backup.");
    // A refused password stays in the field, so a typing mistake can be corrected without starting
    // again.
    EXPECT_EQ(sheet->passwordField()->text(), "xwrong");

    sheet->passwordField()->clear();
    QTest::keyClicks(sheet->passwordField(), password);
    // Return in the password field has to open the backup just as the button did above.
    QTest::keyClick(sheet->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return sheet->session().comparison().has_value(); }));
    EXPECT_EQ(sheet->errorText(), "");
    EXPECT_TRUE(sheet->restoreButton()->isVisible());
    // lines() gives the list as text: headings stand at the margin, items are indented by two
    // spaces, and a bar separates an item's name from its state.
    const QStringList rows = sheet->comparisonList()->lines();
    EXPECT_TRUE(rows.contains("p")) << rows.join("\n").toStdString();
    EXPECT_TRUE(rows.contains("  S3 | Different from now"));
    EXPECT_TRUE(rows.contains("  The current value moves to Recently Deleted first."));
    EXPECT_TRUE(rows.contains("Recently Deleted"));
    EXPECT_TRUE(rows.contains("  T1 | Missing here"));

    QTest::mouseClick(sheet->restoreButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return sheet->session().outcome().has_value(); }));
    EXPECT_TRUE(sheet->doneButton()->isVisible());
    const QStringList outcome = BackupRestoreSheet::lines(sheet->outcomeList());
    // Nothing was ticked by hand, so these are the items chosen from the start: secret S1, project
    // q and the Recently Deleted entry T1. S3 has a current value that differs and isn't ticked by
    // itself, so it isn't counted.
    EXPECT_TRUE(outcome.contains("Restored (3)")) << outcome.join("\n").toStdString();
    EXPECT_TRUE(outcome.contains("  p / S1"));
    EXPECT_TRUE(outcome.contains("  project q"));
    // The entry put back into Recently Deleted reads apart from a secret, to the eye and the ear.
    EXPECT_TRUE(outcome.contains("  Recently Deleted: p / T1"));
    EXPECT_TRUE(accessibleNamesWithin(sheet->outcomeList()).contains("Recently Deleted: p / T1"))
        << accessibleNamesWithin(sheet->outcomeList()).join("\n").toStdString();
    // Asks the store itself, since the outcome list only tells what the sheet reports.
    EXPECT_EQ(toString(memory->secret("p", "S1")->value), "value of S1");

    // The session may be destroyed together with the sheet. QPointer turns null in that case, so
    // the check after Done doesn't read a dead object; a session that is gone and one whose
    // outcome is emptied both count as forgotten.
    QPointer<BackupRestoreSession> session = &sheet->session();
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_TRUE(session.isNull() || !session->outcome());
    ASSERT_TRUE(waitFor([&] { return tab().sheetDialog() == nullptr; }));
}

TEST_F(BackupSettingsViewTest, TheRestoreSheetOffersItsFileAndRealCheckBoxesToAScreenReader) {
    modelWithBackups();
    const auto file = restoreScenario(memory);
    model->reload();
    // The gaps are looked for in the tab, then while choosing a file, then while comparing,
    // because each stage shows other widgets. Each gap is reported as its own failure, so one run
    // lists them all.
    for (const std::string& gap : accessibilityGaps(&tab()))
        ADD_FAILURE() << "tab: " << gap;
    QTest::mouseClick(tab().restoreButton(), Qt::LeftButton);
    auto* sheet = waitForSheet<BackupRestoreSheet>();
    ASSERT_TRUE(sheet);
    for (const std::string& gap : accessibilityGaps(sheet))
        ADD_FAILURE() << "choosing: " << gap;
    panels->answers = {file};
    QTest::mouseClick(sheet->chooseButton(), Qt::LeftButton);
    bool fileNamed = false;
    // The accessible name has to be the whole file name, even where the label shortens it on
    // screen.
    for (auto* label : sheet->findChildren<kit::ElidedLabel*>())
        fileNamed =
            fileNamed || accessibleName(label) == QString::fromStdString(file.filename().string());
    EXPECT_TRUE(fileNamed) << "the chosen file is read by its name";

    // The password as a screen reader sets it: no key is typed.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(sheet->passwordField());
    // Replacing the empty range from 0 to 0 inserts the text into the empty field. The session
    // must have it right away: a sheet that listened only for typed edits would miss it and open
    // the backup with an empty password.
    field->editableTextInterface()->replaceText(0, 0, QString::fromUtf8(password));
    EXPECT_EQ(sheet->session().password(), password);
    QTest::mouseClick(sheet->openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return sheet->session().comparison().has_value(); }));
    for (const std::string& gap : accessibilityGaps(sheet))
        ADD_FAILURE() << "comparing: " << gap;

    QCheckBox* changed = nullptr;
    for (auto* box : sheet->comparisonList()->findChildren<QCheckBox*>())
        if (box->text() == "S3")
            changed = box;
    ASSERT_NE(changed, nullptr);
    QAccessibleInterface* check = QAccessible::queryAccessibleInterface(changed);
    EXPECT_EQ(check->role(), QAccessible::CheckBox);
    // Name and state are separate here: the name is just "S3" and the state is its description, so
    // a screen reader can tell them apart. In lines() the same item is the single text "S3 |
    // Different from now".
    EXPECT_EQ(check->text(QAccessible::Name), "S3");
    EXPECT_EQ(check->text(QAccessible::Description), "Different from now");
    EXPECT_TRUE(check->state().checkable);
    // An item that would replace a current value starts unticked, so it is restored only after a
    // deliberate choice.
    EXPECT_FALSE(check->state().checked);
    const auto before = sheet->session().selection().size();
    // The accessible action must reach the session and not only change the look of the box: the
    // selection grows from before to before + 1 and returns to before when toggled again.
    check->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(check->state().checked);
    EXPECT_EQ(sheet->session().selection().size(), before + 1);
    check->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(sheet->session().selection().size(), before);
    sheet->reject();
}

TEST_F(BackupSettingsViewTest, InTheSettingsWindowTheTabKeepsTheHeightItsLinesNeed) {
    modelWithBackups();
    auto updates = UpdateController::make(true);
    kit::AccentStore accents(settings->settings());
    // Stored before the window is built, so that the window opens on the Backups tab.
    settings->setText(QLatin1String(settingsTabKey), rawValue(SettingsTab::backups));
    SettingsView window(SettingsView::Setup{
        .model = *model,
        .settings = *settings,
        .accents = accents,
        .updates = *updates,
        .openWindow = {},
        .fileChanges = {},
        .backups = [this](QWidget* parent) { return makeBackupsTab(*model, parent); },
    });
    window.show();
    auto* shown = qobject_cast<BackupSettingsView*>(window.content(SettingsTab::backups));
    ASSERT_TRUE(shown);
    // The height with backups off is the baseline. The on form needs more room, so the tab must
    // grow after turnOn().
    const int off = shown->height();
    turnOn();
    ASSERT_TRUE(waitFor([&] { return shown->height() > off; }));
    // Exactly the size hint: less would cut lines off, more would leave empty space.
    EXPECT_EQ(shown->height(), shown->sizeHint().height());
    // A failing backup adds its line; the tab grows to show it.
    const int before = shown->height();
    const auto folder = controller->folder();
    // A plain file now stands under the folder's name, so no backup can be written below it.
    // Unlike a change of permissions, this also stops a test run as root.
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    QTest::mouseClick(shown->backUpNowButton(), Qt::LeftButton);
    // The status line, the growth and the alert are awaited one by one, so the test doesn't depend
    // on all three being there at the same moment.
    ASSERT_TRUE(waitFor([&] { return !shown->statusLines().isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return shown->height() > before; }));
    ASSERT_TRUE(waitFor([&] { return shown->alertBox() != nullptr; }));
    EXPECT_EQ(shown->alertBox()->text(), "Backup didn't work");
}

} // namespace
} // namespace orrindel::testing
