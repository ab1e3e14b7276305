// The backup password sheets on the offscreen platform against the real controller: what each
// checks itself, what it leaves to the controller, and what it shows while the controller works.

#include "app/backups/views/ChangePasswordSheet.h"
#include "app/backups/views/ConfirmPasswordSheet.h"
#include "app/backups/views/TurnOnSheet.h"
#include "app/backups/views/VerifySheet.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/sheets/SheetsModel.h"
#include "tests/app/backups/BackupModelFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <filesystem>
#include <fstream>

namespace orrindel::testing {
namespace {

// Shared by two tests because the same words come from two places: for turning on, the controller
// refuses the password, while the sheet for changing it checks the length itself.
const QString tooShort =
    "Use at least 12 characters. A passphrase of several words is easier to remember.";

class PasswordSheetsTest : public BackupModelFixture {
  protected:
    // Returns void because ASSERT_TRUE needs that. A failure leaves only this function, and the
    // test goes on with the failure recorded.
    template <class Sheet> void show(Sheet& sheet) {
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }
    // Replaces the whole content in one step, so a second call needs no clearing first.
    static void type(QLineEdit* field, const QString& text) { field->setText(text); }
    static bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 120'000);
    }
};

TEST_F(PasswordSheetsTest, TurnOnReportsTooShortBeforeMismatchThenTurnsBackupsOn) {
    modelWithBackups();
    TurnOnSheet sheet(*model, *controller);
    QSignalSpy closed(&sheet, &QDialog::finished);
    show(sheet);
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    type(sheet.passwordField(), "abcdefgh");
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    type(sheet.againField(), "hgfedcba");
    // The typed input keeps the settings window from closing without asking.
    EXPECT_EQ(model->sheets().settingsTypedInputSheets().size(), 1u);
    // The button asks only for text in both fields; whether the passwords will do is judged on the
    // click.
    ASSERT_TRUE(sheet.confirmButton()->isEnabled());
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    // Both faults are present, 8 characters instead of 12 and two different entries, and the
    // length is the one reported.
    EXPECT_EQ(sheet.errorText(), tooShort);
    EXPECT_EQ(sheet.passwordField()->text(), "abcdefgh");

    type(sheet.passwordField(), password);
    type(sheet.againField(), password);
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    // Read right after the click with no events run in between, so the sheet must have cleared the
    // old error, shown its progress and locked the form before the click returns.
    EXPECT_EQ(sheet.errorText(), "");
    EXPECT_EQ(sheet.busyText(), QString::fromUtf8("Turning on backups\u2026"));
    EXPECT_FALSE(sheet.formWidget()->isEnabled());
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return closed.count() == 1; })) << sheet.errorText().toStdString();
    EXPECT_TRUE(controller->isOn());
    // Closing takes the sheet off the typed input list and empties its password field. The sheet
    // lives on the stack, so its fields can still be read after it has closed.
    EXPECT_TRUE(model->sheets().settingsTypedInputSheets().empty());
    EXPECT_EQ(sheet.passwordField()->text(), "");
    const auto files = backupFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NO_THROW(readBackup(files.front(), password));
}

TEST_F(PasswordSheetsTest, TurnOnWaitsWhileChangesArePausedAndNotesAnEmptyStore) {
    modelWithBackups();
    // The scope decides which window the typed input holds open: this sheet is counted in
    // typedInputSheets(), while the one with the default scope above was in
    // settingsTypedInputSheets().
    TurnOnSheet sheet(*model, *controller, TypedInputScope::mainWindow, {});
    show(sheet);
    EXPECT_TRUE(sheet.showsAnotherComputerNote());
    type(sheet.passwordField(), password);
    type(sheet.againField(), password);
    EXPECT_EQ(model->sheets().typedInputSheets().size(), 1u);
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    // The pause begins when the form is already complete, so the button has to turn off without
    // any further edit. The note about another computer goes as well.
    model->onboardingArea().setAwaitingSync(true);
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    EXPECT_FALSE(sheet.showsAnotherComputerNote());
}

// A refusal of one folder tells why; it goes once another folder is chosen, and what isn't about
// the folder stays.
TEST_F(PasswordSheetsTest, TurnOnForgetsAFolderRefusalOnceAnotherFolderIsChosen) {
    modelWithBackups();
    // An ofstream creates no parent folders, so without this the file that blocks the way would
    // silently not be written.
    std::filesystem::create_directories(home());
    std::ofstream(home() / "Documents") << "a file where a folder would be";
    // A folder can't be made below a plain file. The system answers with ENOTDIR, whose text "Not
    // a directory" appears in the message expected below.
    const auto blocked = home() / "Documents" / "Orrindel Backups";
    const auto other = home() / "Elsewhere";
    TurnOnSheet sheet(*model, *controller);
    QSignalSpy closed(&sheet, &QDialog::finished);
    show(sheet);
    auto choose = [&](const std::filesystem::path& folder) {
        // A folder that can't be used is accepted here all the same; the refusal comes only on
        // confirming.
        panels->answers.push_back(folder);
        QTest::mouseClick(sheet.changeFolderButton(), Qt::LeftButton);
        EXPECT_EQ(sheet.effectiveFolder(), folder);
    };

    // A password the controller refuses is no folder's fault.
    type(sheet.passwordField(), "short");
    type(sheet.againField(), "short");
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.errorText().toStdString(), tooShort.toStdString());
    choose(blocked);
    EXPECT_EQ(sheet.errorText().toStdString(), tooShort.toStdString());

    type(sheet.passwordField(), password);
    type(sheet.againField(), password);
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    // Waits for an idle controller as well as for the error, so that the later attempt isn't made
    // while this one is still running.
    ASSERT_TRUE(waitFor([&] { return !sheet.errorText().isEmpty() && !controller->busy(); }));
    EXPECT_EQ(sheet.errorText().toStdString(),
              "Orrindel can't use " + blocked.string() +
                  " as a backup folder (Not a directory). Nothing was written.");
    EXPECT_FALSE(controller->isOn());
    // The same folder again is no other folder.
    choose(blocked);
    EXPECT_FALSE(sheet.errorText().isEmpty());
    choose(other);
    EXPECT_EQ(sheet.errorText().toStdString(), "");

    // The passwords are still in their fields after the refusal, so a new folder is all it takes
    // to try again.
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return closed.count() == 1; })) << sheet.errorText().toStdString();
    EXPECT_EQ(controller->folder(), other);
}

TEST_F(PasswordSheetsTest, ChangePasswordChecksLengthItselfCountingCombinedCharactersAsOne) {
    modelWithBackups();
    turnOn();
    // Kept for the last check: a different fingerprint afterwards shows that the key was really
    // replaced and not just that the sheet closed.
    const auto fingerprint = controller->keyFingerprint();
    bool changed = false;
    ChangePasswordSheet sheet(*model, *controller, [&] { changed = true; });
    QSignalSpy closed(&sheet, &QDialog::finished);
    show(sheet);
    type(sheet.currentField(), password);
    // Eleven characters, one below the minimum.
    type(sheet.newField(), "elevenchars");
    type(sheet.againField(), "elevenchars");
    // Set up after turnOn() so that it counts only what this click causes. No signal and an idle
    // controller show that the sheet refused by itself.
    QSignalSpy asked(controller.get(), &BackupController::changed);
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.errorText(), tooShort);
    EXPECT_EQ(asked.count(), 0);
    EXPECT_FALSE(controller->busy());

    // Twelve letters, each with a combining accent: 24 code points, 12 characters.
    QString combined;
    for (int i = 0; i < 12; ++i)
        combined += QChar('a' + i) + QString(QChar(0x0301));
    type(sheet.newField(), combined);
    type(sheet.againField(), combined + "x");
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.errorText(), "The two passwords don't match.");
    // NFC joins a letter and its accent where a single code point exists, as a and U+0301 become
    // á. The fields now hold different code points for the same text, and they have to count as
    // equal.
    type(sheet.againField(), combined.normalized(QString::NormalizationForm_C));
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.errorText(), "");
    ASSERT_TRUE(waitFor([&] { return closed.count() == 1; })) << sheet.errorText().toStdString();
    EXPECT_TRUE(changed);
    EXPECT_NE(controller->keyFingerprint(), fingerprint);
}

TEST_F(PasswordSheetsTest, VerifyEndsInDoneWithoutCancelAndAFailureKeepsThePassword) {
    modelWithBackups();
    turnOn();
    VerifySheet sheet(*model, *controller);
    QSignalSpy closed(&sheet, &QDialog::finished);
    show(sheet);
    // Long enough at 23 characters that its length can't be the reason for the refusal.
    type(sheet.passwordField(), "not the password at all");
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !sheet.errorText().isEmpty(); }));
    EXPECT_EQ(sheet.passwordField()->text(), "not the password at all");

    type(sheet.passwordField(), password);
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    // Success doesn't close this sheet: it stays open to show the result, so the test waits for
    // isVerified() and not for the finished signal.
    ASSERT_TRUE(waitFor([&] { return sheet.isVerified(); })) << sheet.errorText().toStdString();
    EXPECT_EQ(sheet.errorText(), "");
    EXPECT_EQ(sheet.passwordField()->text(), "");
    EXPECT_FALSE(sheet.passwordField()->isEnabled());
    // The confirm button itself becomes Done and closes the sheet on its next click. With nothing
    // left to cancel, cancelButton() is null.
    EXPECT_EQ(sheet.confirmButton()->text(), "Done");
    EXPECT_EQ(sheet.cancelButton(), nullptr);
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    // Exactly one also shows that neither the failed attempt nor the successful one had closed the
    // sheet before.
    EXPECT_EQ(closed.count(), 1);
}

} // namespace
} // namespace orrindel::testing
