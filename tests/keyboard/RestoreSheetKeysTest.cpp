// "Restore from Backup" driven from the keyboard on the display: it opens on Choose, as no file is
// chosen yet; the focus never falls to Cancel while the controller works, a refused password comes
// back selected, the comparison and the outcome take the focus where Return does what the step's
// default button does.

#include "app/backups/BackupRestoreSession.h"
#include "app/backups/views/BackupRestoreSheet.h"
#include "app/backups/views/RestoreChecklist.h"
#include "kit/ReturnPressesButton.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/keyboard/Keys.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

class RestoreSheetKeys : public BackupModelFixture {
  protected:
    BackupRestoreSheet& showSheet() {
        sheet_ = std::make_unique<BackupRestoreSheet>(*model, *controller);
        sheet_->show();
        EXPECT_TRUE(becomesActive(sheet_.get()));
        return *sheet_;
    }
    static std::string focusNow() {
        QWidget* focused = QApplication::focusWidget();
        return focused ? describe(focused) : std::string("nothing");
    }
    bool idle() {
        return QTest::qWaitFor([&] { return !controller->busy(); }, 120'000);
    }
    void TearDown() override { sheet_.reset(); }

    kit::ReturnPressesButton returnKey;
    std::unique_ptr<BackupRestoreSheet> sheet_;
};

TEST_F(RestoreSheetKeys, FromAWrongPasswordToTheOutcomeReturnNeverCancels) {
    modelWithBackups();
    const auto file = restoreScenario(memory);
    model->reload();
    BackupRestoreSheet& sheet = showSheet();
    QSignalSpy closed(&sheet, &QDialog::finished);
    // No file is chosen yet: the keyboard starts on Choose, the first thing to fill.
    ASSERT_TRUE(eventually([&] { return sheet.chooseButton()->hasFocus(); })) << focusNow();
    ASSERT_EQ(sheet.fileText(), "None chosen");

    // The file through the panel, with the keyboard.
    panels->answers = {file};
    pressKey(Qt::Key_Space);
    const QString fileName = QString::fromStdString(file.filename().string());
    ASSERT_EQ(sheet.fileText(), fileName);
    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(sheet.passwordField()->hasFocus()) << focusNow();

    QTest::keyClicks(QApplication::focusWidget(), "not the password");
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !sheet.errorText().isEmpty(); }));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(eventually([&] { return sheet.passwordField()->hasFocus(); })) << focusNow();
    EXPECT_EQ(sheet.passwordField()->selectedText(), "not the password");

    // Typing replaces the refused password; Return opens the file still chosen.
    QTest::keyClicks(QApplication::focusWidget(), password);
    EXPECT_EQ(sheet.passwordField()->text(), password);
    EXPECT_EQ(sheet.fileText(), fileName);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return sheet.session().comparison().has_value(); }))
        << sheet.errorText().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_EQ(closed.count(), 0);
    ASSERT_TRUE(eventually([&] {
        QWidget* focused = QApplication::focusWidget();
        return focused &&
               (focused == sheet.restoreButton() || sheet.comparisonList()->isAncestorOf(focused));
    })) << focusNow();
    EXPECT_TRUE(sheet.restoreButton()->isDefault());

    // Return in the list restores the ticked items, as the Restore button does.
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return sheet.session().outcome().has_value(); }))
        << sheet.errorText().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_EQ(closed.count(), 0);
    ASSERT_TRUE(memory->secret("p", "S1"));
    EXPECT_EQ(toString(memory->secret("p", "S1")->value), "value of S1");
    EXPECT_TRUE(eventually([&] { return sheet.doneButton()->hasFocus(); })) << focusNow();
    pressKey(Qt::Key_Return);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.count() ? closed.front().front().toInt() : -1, QDialog::Accepted);
}

// A scheduled backup greys the password field for a while; the keyboard waits on the sheet and
// comes back to the field, never to Cancel.
TEST_F(RestoreSheetKeys, ABackupRunningMeanwhileHandsThePasswordFieldBack) {
    modelWithBackups();
    turnOn();
    BackupRestoreSheet& sheet = showSheet();
    QSignalSpy closed(&sheet, &QDialog::finished);
    ASSERT_TRUE(eventually([&] { return sheet.chooseButton()->hasFocus(); })) << focusNow();
    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(sheet.passwordField()->hasFocus()) << focusNow();
    QTest::keyClicks(QApplication::focusWidget(), "typed");

    controller->backUpNow(true);
    ASSERT_TRUE(controller->busy());
    EXPECT_FALSE(sheet.passwordField()->isEnabled());
    EXPECT_NE(QApplication::focusWidget(), sheet.cancelButton()) << focusNow();
    pressKey(Qt::Key_Return);
    EXPECT_EQ(closed.count(), 0);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(eventually([&] { return sheet.passwordField()->hasFocus(); })) << focusNow();
    EXPECT_EQ(sheet.passwordField()->text(), "typed");
    EXPECT_EQ(closed.count(), 0);
}

} // namespace
} // namespace orrindel::testing
