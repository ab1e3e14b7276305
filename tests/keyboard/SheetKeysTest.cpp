// Sheets on the display, answering keys where the focus is: the New Secret sheet opens with the
// focus in its name and Escape cancels it; the Export sheet's Export button has the focus and
// Return in the owner's password dialog confirms the export; a backup password sheet ignores
// Escape while the controller works and closes on it afterwards.

#include "app/backups/views/ConfirmPasswordSheet.h"
#include "app/editor/AddSecretSheet.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/ProjectPicker.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SidebarListModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/views/AuthenticationDialog.h"
#include "app/shell/views/PasswordAuthenticator.h"
#include "app/transfer/views/ExportKeyCard.h"
#include "app/transfer/views/GitignoreRuleButton.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/app/transfer/views/ExportSheetFixture.h"
#include "tests/keyboard/Keys.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

namespace fs = std::filesystem;

class AddSecretSheetKeys : public EditorFixture {};

// Follows one secret from the first key press to the places that must agree afterwards: sheet
// state, selection, list, sidebar, store and detail pane.
TEST_F(AddSecretSheetKeys, TheSheetOpensTypingTheNameAndAddsTheSecret) {
    addProject("my-app");
    showProject("my-app");
    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleLabel()->text(), "New Secret in my-app");
    EXPECT_EQ(sheet->nameField()->prompt(), "NAME");
    EXPECT_EQ(sheet->noteField()->placeholderText(), "Optional");
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == sheet->nameField(); }))
        << "typing doesn't go to the name";

    // Typed into whatever has the focus, as a person would. The field turns "api_key" into
    // "API_KEY".
    QTest::keyClicks(QApplication::focusWidget(), "api_key");
    EXPECT_EQ(sheet->nameField()->text(), "API_KEY");
    // A name alone isn't enough; the button comes on only after the value is typed as well.
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    // A sheet with typed input is counted here, and the count must be back to none once the sheet
    // closes.
    EXPECT_EQ(model->sheets().typedInputSheets().size(), 1u);
    QTest::keyClicks(sheet->valueEditor(), "sk-123");
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    sheet->addButton()->click();

    // From here on the old `sheet` pointer must not be used, since the window no longer has such a
    // child.
    ASSERT_TRUE(waitFor([&] { return !window().findChild<AddSecretSheet*>(); }));
    EXPECT_FALSE(model->sheets().showingAddSecret());
    EXPECT_TRUE(model->sheets().typedInputSheets().empty());
    EXPECT_TRUE(model->sheets().sheetsOverDetail().empty());
    // The new secret is selected without a click, under an ID made of project and name.
    EXPECT_EQ(model->selection().selectedSecretIDs(), std::set<std::string>{"my-app/API_KEY"});
    EXPECT_EQ(window().secretList()->subtitleLabel()->text(), "1 secret");
    auto* rows = window().sidebar()->rows();
    EXPECT_EQ(rows->index(rows->rowOf(SidebarItem::project("my-app")))
                  .data(SidebarListModel::badgeRole)
                  .toInt(),
              1);
    // Read from the store itself, so the check doesn't depend on what the model or the window
    // shows.
    const auto stored = memory->secret("my-app", "API_KEY");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value, toBytes("sk-123"));

    SecretDetail* detail = pane();
    ASSERT_NE(detail, nullptr);
    // Twelve bullets stand for the six characters of "sk-123", so the hidden value doesn't give
    // away its length.
    EXPECT_EQ(detail->hiddenValueLabel()->text(), QString(12, QChar(0x2022)));
    EXPECT_TRUE(detail->hiddenValueLabel()->isVisible());
    EXPECT_EQ(detail->projectPicker()->currentText(), "my-app");
    EXPECT_EQ(detail->noTagsLabel()->text(), "None");
    EXPECT_TRUE(detail->noTagsLabel()->isVisible());
    EXPECT_EQ(detail->hideValueLabel()->text(), "On");
    EXPECT_TRUE(detail->addedLabel()->isVisible());
    EXPECT_TRUE(detail->modifiedLabel()->isVisible());
}

TEST_F(AddSecretSheetKeys, EscapeStoresNothingAndANewSheetStartsEmpty) {
    addProject("my-app");
    showProject("my-app");
    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == sheet->nameField(); }));
    // One letter gives the sheet something to lose; an empty sheet would prove little about
    // Escape.
    QTest::keyClicks(QApplication::focusWidget(), "X");
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !window().findChild<AddSecretSheet*>(); }));
    EXPECT_FALSE(model->sheets().showingAddSecret());
    EXPECT_TRUE(model->sheets().typedInputSheets().empty());
    EXPECT_FALSE(memory->secret("my-app", "X"));
    // A new sheet is fetched, as the first one is gone; its empty name shows that the cancelled
    // "X" wasn't kept.
    sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->nameField()->text().isEmpty());
}

class ExportSheetKeys : public ExportSheetFixture {};

TEST_F(ExportSheetKeys, ShowsThePlanAndGitsAnswerWithExportFocusedThenExportsAndSummarises) {
    // Makes the project folder a repository, so git has an answer about .gitignore. execute()
    // returns only after git has finished, before the export starts.
    QProcess::execute(QStringLiteral("git"),
                      {QStringLiteral("-C"), QString::fromStdString(folderOfApp().string()),
                       QStringLiteral("init"), QStringLiteral("-q")});
    showWindow();
    window->activateWindow();
    ASSERT_TRUE(becomesActive(window.get()));
    model->exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    ExportSheet* shown = sheet();
    // Git may answer before the sheet is seen, so the interim state is checked only if it is still
    // there.
    if (model->exportArea().pendingExport()->gitChecking) {
        EXPECT_TRUE(shown->visibleText().contains(QStringLiteral("Checking git…")));
        EXPECT_FALSE(shown->primaryButton()->isEnabled());
    }
    ASSERT_TRUE(waitFor([&] { return !model->exportArea().pendingExport()->gitChecking; }));
    const QString text = shown->visibleText();
    for (const char* expected :
         {"Export project to .env", "~/code/my-app/.env", "3 keys", "CERT (file secret)",
          "This .env isn't in .gitignore, so git would commit it.", "Add /.env to .gitignore"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Checking git…")));
    // Vectors are compared, so the order of the names counts as well.
    EXPECT_EQ(shown->keyCard()->names(), (std::vector<std::string>{"API_KEY", "DB_URL", "PORT"}));
    EXPECT_EQ(shown->primaryButton()->text(), "Export");
    ASSERT_TRUE(shown->primaryButton()->isEnabled());
    EXPECT_TRUE(eventually([&] { return QApplication::focusWidget() == shown->primaryButton(); }));

    QTest::mouseClick(shown->addRuleButton(), Qt::LeftButton);
    // Read without waiting: the click itself must have written the rule.
    EXPECT_EQ(readFile(folderOfApp() / ".gitignore"), "/.env\n");
    // Adding the rule can set off another look at git, so the test waits again before it goes on
    // to Export.
    ASSERT_TRUE(waitFor([&] { return !model->exportArea().pendingExport()->gitChecking; }));
    EXPECT_TRUE(shown->visibleText().contains(
        QStringLiteral("Added /.env to .gitignore. Undo it in Settings > File Changes.")));

    QTest::mouseClick(shown->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !model->exportArea().pendingExport(); }));
    // The list must hold exactly one reason, so the owner is asked once, with the number of keys,
    // the project and the target named.
    EXPECT_EQ(authenticator->reasons,
              std::vector<std::string>{"export 3 keys from my-app to ~/code/my-app/.env"});
    ASSERT_TRUE(waitFor([&] { return presentations->alertBox() != nullptr; }));
    EXPECT_EQ(presentations->alertBox()->text(), "Exported 3 keys");
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(fs::exists(envFile()));
}

// Uses a PasswordAuthenticator with its dialog in place of the fixture's authenticator, and
// approves the export by keyboard alone.
TEST_F(ExportSheetKeys, ReturnInThePasswordDialogThatNamesTheExportConfirmsIt) {
    QTemporaryDir services;
    QFile permit(services.filePath(QStringLiteral("permit")));
    ASSERT_TRUE(permit.open(QIODevice::WriteOnly));
    // pam_permit accepts whatever is entered, so the test doesn't depend on a real account's
    // password.
    permit.write("auth required pam_permit.so\n");
    // Closing writes out the buffered text; PAM would otherwise find an empty or partial file.
    permit.close();
    auto owner = std::make_shared<PasswordAuthenticator>(std::make_shared<PasswordChecker>(
        PamService{"permit", services.path().toStdString()}, "ada"));
    // QPointer turns null when the dialog is deleted, so the assertions on it stay meaningful
    // after it closes.
    QPointer<AuthenticationDialog> dialog;
    QObject::connect(owner.get(), &PasswordAuthenticator::dialogOpened,
                     [&](AuthenticationDialog* d) { dialog = d; });
    AppModel::Setup s = setup();
    s.authenticator = owner;
    // An authenticator is handed over when the model is built, so the model is made anew and
    // loaded again.
    model = std::make_unique<AppModel>(s);
    model->reload();

    model->exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(waitFor([&] { return !model->exportArea().pendingExport()->gitChecking; }));
    // Empty means no answer yet, which a plain bool couldn't tell from a refused export.
    std::optional<bool> written;
    model->exportArea().approveExport([&](bool ok) { written = ok; });
    // Checked without waiting: approveExport must have opened the dialog by the time it returns.
    ASSERT_TRUE(dialog);
    auto* reason = dialog->findChild<QLabel*>(QStringLiteral("reason"));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text(), QStringLiteral("Orrindel is trying to export 3 keys from my-app to "
                                             "~/code/my-app/.env."));
    ASSERT_TRUE(becomesActive(dialog.data()));
    ASSERT_TRUE(eventually([&] { return dialog->passwordField()->hasFocus(); }));
    // Any text would do here; what matters is that the keys reach the password field through the
    // focus.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pw"));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }));
    EXPECT_EQ(written, true);
    EXPECT_TRUE(fs::exists(envFile()));
    // The callback given to the model refers to the local `written`, so the model is ended while
    // the test's locals still exist.
    model.reset();
}

class PasswordSheetKeys : public BackupModelFixture {};

TEST_F(PasswordSheetKeys, WhileTheControllerWorksEscapeWaitsAndTheFormIsDisabled) {
    modelWithBackups();
    turnOn();
    ConfirmPasswordSheet sheet(*model, *controller, {});
    // QDialog emits finished each time it closes, by accept or reject, so the count tells whether
    // Escape got through.
    QSignalSpy closed(&sheet, &QDialog::finished);
    sheet.show();
    ASSERT_TRUE(becomesActive(&sheet));
    // Put in so that the last check can see the password being cleared on closing.
    sheet.passwordField()->setText("typed");
    controller->backUpNow(true);
    // Makes sure the checks below really run during the work; on an idle controller they would say
    // nothing.
    ASSERT_TRUE(controller->busy());
    EXPECT_EQ(sheet.busyText(), QString::fromUtf8("Backing up\u2026"));
    EXPECT_FALSE(sheet.formWidget()->isEnabled());
    EXPECT_FALSE(sheet.cancelButton()->isEnabled());
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 0);
    // Keeps the event loop running for up to 120,000 ms, two minutes, since a real backup can
    // outlast the default wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->busy(); }, 120'000));
    EXPECT_TRUE(sheet.formWidget()->isEnabled());
    EXPECT_EQ(sheet.busyText(), "");
    // Escape is sent to the active window, so a sheet that lost its place would make the next
    // check misleading.
    ASSERT_TRUE(sheet.isActiveWindow());
    pressKey(Qt::Key_Escape);
    // One in total: the Escape pressed during the work was dropped, not kept and carried out
    // later.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(sheet.passwordField()->text(), "");
}

} // namespace
} // namespace orrindel::testing
