/*
 * Tests the password prompt alone, then behind PasswordAuthenticator with real PAM checks, and
 * last as the step before a secret reaches the clipboard. In both fixtures the dialogOpened signal
 * stores the prompt in `dialog`, so authenticate or copyValue has to run before a test can type
 * into it. The service file in a temporary folder decides the outcome, whatever password is typed.
 * Answers come back through callbacks, and the tests keep the event loop running until they
 * arrive.
 */
#include "app/shell/views/AuthenticationDialog.h"
#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"
#include "app/shell/views/PasswordAuthenticator.h"
#include "app/shell/views/SystemClipboard.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/app/support/ModelFixture.h"
#include "tests/keyboard/Keys.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace orrindel::testing {
namespace {

// Runs the event loop on this thread while it waits, since a plain sleep would keep the dialog and
// its callbacks from running. The condition is asked once more at the end, so it may be called
// often and should have no side effects. After 60 seconds the result is false and the caller's
// assertion fails.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(60'000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A missing label gives an empty string, so the comparison fails with a readable message instead
// of a crash on a null pointer.
QString labelText(const QWidget& dialog, const char* name) {
    auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

TEST(AuthenticationDialog, ShowsTheReasonAndTheUser) {
    // The caller passes only the action; the dialog builds the sentence around it, so "copy
    // API_KEY" becomes "Orrindel is trying to copy API_KEY."
    AuthenticationDialog dialog("copy API_KEY", "ada");
    EXPECT_EQ(labelText(dialog, "reason"), QStringLiteral("Orrindel is trying to copy API_KEY."));
    // A screen reader names the prompt for what it asks, not for the application alone.
    EXPECT_EQ(accessibleName(&dialog), QStringLiteral("Orrindel is trying to copy API_KEY."));
    EXPECT_EQ(labelText(dialog, "user"), QStringLiteral("ada"));
    EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.okButton()->isEnabled()) << "nothing typed yet";
    dialog.show();
    // Each gap becomes a failure of its own, so one run lists them all.
    for (const std::string& gap : accessibilityGaps(&dialog))
        ADD_FAILURE() << gap;
}

// A screen reader walks the prompt as it reads on screen: each label before what it labels, the
// buttons last.
TEST(AuthenticationDialog, AScreenReaderMeetsItsPartsInTheOrderTheyShow) {
    AuthenticationDialog dialog("copy API_KEY", "ada");
    dialog.show();
    // Widgets count as invisible until they are shown, and the loop below skips invisible nodes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&dialog);
    ASSERT_NE(accessible, nullptr);
    QStringList read;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        if (child && !child->state().invisible)
            read << child->text(QAccessible::Name);
    }
    // Joined into one string, so a part that is missing, added or moved fails the comparison and
    // the message shows the whole order. "Password:" is the label and "Password" the name of the
    // field after it.
    EXPECT_EQ(read.join(QStringLiteral(" | ")).toStdString(),
              "Key | Orrindel is trying to copy API_KEY. | Enter your password to allow this. | "
              "User: | ada | Password: | Password | Cancel | OK");
}

TEST(AuthenticationDialog, HandsOverTheTypedPasswordAndClearsTheField) {
    AuthenticationDialog dialog("copy API_KEY", "ada");
    dialog.show();
    std::string received;
    // The text is copied inside the handler, so the check does not depend on how long the shared
    // password lives.
    QObject::connect(&dialog, &AuthenticationDialog::submitted,
                     [&](SharedPassword password) { received = std::string(password->text()); });
    QTest::keyClicks(dialog.passwordField(), QStringLiteral("correct horse"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    EXPECT_EQ(received, "correct horse");
    EXPECT_TRUE(dialog.passwordField()->text().isEmpty());
}

TEST(AuthenticationDialog, CancelRejects) {
    AuthenticationDialog dialog("reveal TOKEN", "ada");
    // The spy has to be connected before the click, as it counts only signals emitted after it was
    // made.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(rejected.count(), 1);
}

// The dialog and PAM for real, with service files in a private folder.
class PasswordAuthenticatorTest : public ::testing::Test {
  public:
    // Writes one service file for each outcome, and authenticator() picks one by name. EXPECT is
    // used because a fatal assertion returns from its function, which a constructor does not
    // allow.
    PasswordAuthenticatorTest() {
        // Holds the check until the test creates the file "release" (or the folder is gone).
        const QString gate = folder.filePath(QStringLiteral("gate.sh"));
        QFile script(gate);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ] && [ -d '%2' ]; do sleep 0.05; done\n")
                .arg(folder.filePath(QStringLiteral("release")), folder.path())
                .toUtf8());
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing.
        script.close();
        // pam_exec runs the script as a program, so the owner's execute bit is needed.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Both lines are required, so the grant waits for the script. Its loop ends with status 0,
        // which pam_exec takes as success, and pam_permit then grants.
        writeService("gated", QStringLiteral("auth required pam_exec.so %1\nauth required "
                                             "pam_permit.so\n")
                                  .arg(gate)
                                  .toUtf8()
                                  .constData());
        writeService("permit", "auth required pam_permit.so\n");
        writeService("deny", "auth required pam_deny.so\n");
        // Makes the check itself fail with a system error, which is a different outcome from the
        // refusal that pam_deny gives.
        writeService("broken", "auth required pam_debug.so auth=system_err\n");
    }
    // The file is flushed and closed when `file` goes out of scope. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void writeService(const char* name, const char* text) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The signal is connected before the authenticator is returned, so the first dialog is caught
    // too. The handler writes to this fixture, which outlives the authenticators that the tests
    // hold as locals.
    std::unique_ptr<PasswordAuthenticator> authenticator(const char* service) {
        auto checker = std::make_shared<PasswordChecker>(
            PamService{service, folder.path().toStdString()}, "ada");
        auto made = std::make_unique<PasswordAuthenticator>(checker);
        QObject::connect(made.get(), &PasswordAuthenticator::dialogOpened,
                         [this](AuthenticationDialog* d) { dialog = d; });
        return made;
    }
    // Types the password into the open dialog and confirms.
    void type(const QString& password) {
        ASSERT_TRUE(dialog);
        QTest::keyClicks(dialog->passwordField(), password);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    }

    // The file's existence is the whole signal: the gate script looks for it every 0.05 seconds,
    // and its content does not matter.
    void release() {
        QFile file(folder.filePath(QStringLiteral("release")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Releases the held check when it goes out of scope, however the test ends: an authenticator
    // made before it waits for its check when it goes, so a failed assertion would otherwise
    // hang the test.
    struct ReleasedAtEnd {
        explicit ReleasedAtEnd(PasswordAuthenticatorTest& held) : test(held) {}
        PasswordAuthenticatorTest& test;
        ReleasedAtEnd(const ReleasedAtEnd&) = delete;
        ReleasedAtEnd& operator=(const ReleasedAtEnd&) = delete;
        // The test may have released the check already; opening the file a second time changes
        // nothing for the script.
        ~ReleasedAtEnd() { test.release(); }
    };
    // A key as the keyboard gives it: to whichever widget has the focus.
    static void press(Qt::Key key) {
        // Sending the key to the focused widget, not straight to the field, lets a test notice
        // when the focus has moved to a button.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused) << "nothing has the keyboard focus";
        QTest::keyClick(focused, key);
    }

    QTemporaryDir folder;
    // Becomes null when the dialog is deleted, so a test can accept either a deleted or a hidden
    // dialog as closed.
    QPointer<AuthenticationDialog> dialog;
};

TEST_F(PasswordAuthenticatorTest, ReturnConfirmsAndTheDialogWaitsForTheCheckWhateverIsPressed) {
    // A list rather than a single flag, so that a second call of the callback would show up as a
    // second entry.
    std::vector<bool> answers;
    auto owner = authenticator("gated");
    // Declared after `owner` and therefore destroyed before it, so the check is free to finish by
    // the time the authenticator waits for it.
    const ReleasedAtEnd releasedAtEnd{*this};
    owner->authenticate("copy API_KEY", [&](bool granted) { answers.push_back(granted); });
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(becomesActive(dialog.data()));
    ASSERT_TRUE(waitFor([&] { return dialog->passwordField()->hasFocus(); }));
    QTest::keyClicks(dialog->passwordField(), QStringLiteral("correct horse"));
    press(Qt::Key_Return);

    // While the check runs, the focus stays in the field and Return neither cancels nor sends the
    // password again.
    ASSERT_TRUE(dialog) << "Return closed the dialog";
    EXPECT_TRUE(dialog->isVisible());
    // The gate is still shut here, so no answer can be on its way, however fast or slow the
    // machine is.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(QApplication::focusWidget(), dialog->passwordField());
    // Return in a QDialog presses the default button, so a Cancel that had become the default
    // would turn the next Return into a refusal.
    EXPECT_FALSE(dialog->cancelButton()->isDefault());
    // Qt has separate codes for the main Return key and the keypad's Enter, so both are tried.
    press(Qt::Key_Return);
    press(Qt::Key_Enter);
    // Lets anything the keys may have queued take effect before the dialog is checked again.
    QApplication::processEvents();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(answers.empty());

    release();
    ASSERT_TRUE(waitFor([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

TEST_F(PasswordAuthenticatorTest, AfterAWrongPasswordReturnStillConfirms) {
    auto owner = authenticator("deny");
    std::vector<bool> answers;
    owner->authenticate("reveal TOKEN", [&](bool granted) { answers.push_back(granted); });
    ASSERT_TRUE(becomesActive(dialog.data()));
    ASSERT_TRUE(waitFor([&] { return dialog->passwordField()->hasFocus(); }));
    // The second round shows that the field still has the focus and that Return still submits
    // after a refusal.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::keyClicks(dialog->passwordField(), QStringLiteral("wrong"));
        press(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return dialog && !dialog->problem().isEmpty(); }))
            << "attempt " << attempt;
        EXPECT_EQ(QApplication::focusWidget(), dialog->passwordField());
        EXPECT_TRUE(answers.empty());
    }
    press(Qt::Key_Escape);
    // Two refused passwords add no answers of their own; the single false comes from Escape.
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(PasswordAuthenticatorTest, AGrantedPasswordClosesTheDialogAndGoesAhead) {
    auto owner = authenticator("permit");
    // Three states are needed: empty means no answer yet, which must not be mistaken for a
    // refusal.
    std::optional<bool> answer;
    owner->authenticate("copy API_KEY", [&](bool granted) { answer = granted; });
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(labelText(*dialog, "reason"), QStringLiteral("Orrindel is trying to copy API_KEY."));
    type(QStringLiteral("anything"));
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, true);
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

TEST_F(PasswordAuthenticatorTest, AWrongPasswordAsksAgainUntilCancelled) {
    auto owner = authenticator("deny");
    std::optional<bool> answer;
    owner->authenticate("copy API_KEY", [&](bool granted) { answer = granted; });
    type(QStringLiteral("wrong"));
    ASSERT_TRUE(waitFor([&] { return !dialog->problem().isEmpty(); }));
    EXPECT_EQ(dialog->problem(), QStringLiteral("Incorrect password. Try again."));
    // A wrong password is not an answer to the caller. The callback stays uncalled while the user
    // may try again, and only Cancel turns it into false.
    EXPECT_FALSE(answer);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->passwordField()->isEnabled());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(answer, false);
}

TEST_F(PasswordAuthenticatorTest, AFailingCheckSaysWhyAndGrantsNothing) {
    auto owner = authenticator("broken");
    std::optional<bool> answer;
    owner->authenticate("reveal TOKEN", [&](bool granted) { answer = granted; });
    type(QStringLiteral("anything"));
    ASSERT_TRUE(waitFor([&] { return !dialog->problem().isEmpty(); }));
    // The text in brackets is PAM's own description of the error that the "broken" service
    // returns.
    EXPECT_EQ(dialog->problem(),
              QStringLiteral("Your password couldn't be checked (System error)."));
    EXPECT_FALSE(answer);
    // The prompt is still open after the failed check, and the caller gets its refusal only when
    // it is closed.
    dialog->reject();
    EXPECT_EQ(answer, false);
}

TEST_F(PasswordAuthenticatorTest, ACancelWhileCheckingStaysARefusal) {
    auto owner = authenticator("permit");
    std::vector<bool> answers;
    owner->authenticate("copy API_KEY", [&](bool granted) { answers.push_back(granted); });
    type(QStringLiteral("anything"));
    // Follows the click without a wait, so the grant from the "permit" service may still be on its
    // way when the user's refusal is recorded.
    dialog->reject();
    // That nothing more happens can't be waited for as a condition, so events run for a fixed half
    // second. A late grant would make the list {false, true} and fail the comparison.
    QDeadlineTimer settle(500);
    while (!settle.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(answers, (std::vector<bool>{false}));
}

// Copy Value from the model through the real dialog, PAM and clipboard.
class CopyValueThroughTheDialog : public ModelFixture {
  public:
    CopyValueThroughTheDialog() {
        QFile file(services.filePath(QStringLiteral("permit")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("auth required pam_permit.so\n");
        file.close();
        // Held by a shared pointer because the model's setup takes the same authenticator, while
        // the fixture keeps it for the whole test.
        owner = std::make_shared<PasswordAuthenticator>(std::make_shared<PasswordChecker>(
            PamService{"permit", services.path().toStdString()}, "ada"));
        QObject::connect(owner.get(), &PasswordAuthenticator::dialogOpened,
                         [this](AuthenticationDialog* d) { dialog = d; });
        // The clipboard belongs to the whole application, so it is emptied before and after each
        // test to keep one test's text out of the next.
        QApplication::clipboard()->clear();
    }
    ~CopyValueThroughTheDialog() override { QApplication::clipboard()->clear(); }

    QTemporaryDir services;
    std::shared_ptr<PasswordAuthenticator> owner;
    QPointer<AuthenticationDialog> dialog;
};

TEST_F(CopyValueThroughTheDialog, TheValueArrivesConcealedAfterTheOwnerConfirms) {
    addSecret("shared", "API_KEY");
    // The fixture's setup is changed before the model is built from it: the real authenticator and
    // clipboard go in, and the rest stays as the fixture made it.
    AppModel::Setup s = setup();
    s.authenticator = owner;
    s.clipboard = std::make_shared<SystemClipboard>();
    model = std::make_unique<AppModel>(s);
    model->reload();
    const SecretSummary summary = model->library().allSummaries().front();

    std::optional<bool> copied;
    model->editingArea().copyValue(summary, [&](bool ok) { copied = ok; });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(labelText(*dialog, "reason"), QStringLiteral("Orrindel is trying to copy API_KEY."));
    // The prompt is open but not confirmed, so the callback must not have run yet.
    EXPECT_FALSE(copied);
    QTest::keyClicks(dialog->passwordField(), QStringLiteral("pw"));
    QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return copied.has_value(); }));
    EXPECT_EQ(copied, true);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("value of API_KEY"));
    // Clipboard managers that know this hint, such as KDE's, leave the text out of their history.
    EXPECT_EQ(
        QApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
        QByteArrayLiteral("secret"));
    // Time is simulated: the clock has to move first so that the deadline is due when fireDue
    // looks for it, and the copied value is then cleared without a real wait.
    clock->advance(60);
    deadlines->fireDue();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(CopyValueThroughTheDialog, ACancelledDialogLeavesTheClipboardAsItWas) {
    addSecret("shared", "API_KEY");
    AppModel::Setup s = setup();
    s.authenticator = owner;
    s.clipboard = std::make_shared<SystemClipboard>();
    model = std::make_unique<AppModel>(s);
    model->reload();
    // A known text set just before the copy shows whether a refused copy overwrites the clipboard
    // or empties it.
    QApplication::clipboard()->setText(QStringLiteral("theirs"));

    std::optional<bool> copied;
    model->editingArea().copyValue(model->library().allSummaries().front(),
                                   [&](bool ok) { copied = ok; });
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Checked without running the event loop, so the refusal has to reach the caller during the
    // click itself.
    EXPECT_EQ(copied, false);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("theirs"));
}

} // namespace
} // namespace orrindel::testing
