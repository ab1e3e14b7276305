// A quit the user confirmed, and a quit signal, end the application even while a window holds
// unsaved input; on the way out our value leaves the clipboard.

#include "app/application/AppModel.h"
#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/EndApplication.h"
#include "app/shell/QuitSignals.h"
#include "app/shell/views/SystemClipboard.h"
#include "tests/app/shell/views/AlertAnswers.h"
#include "tests/app/shell/views/AppHarness.h"
#include "tests/app/support/FakeServices.h"
#include "tests/keyboard/WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

namespace orrindel::testing {
namespace {

// Nonzero, so a run cut off by the deadline can't be taken for the status 0 the tests expect.
constexpr int stillRunning = 99;

// Runs the application's event loop as main does, until something ends it or a generous
// deadline passes: the status it ended with, or `stillRunning`.
int runApplication() {
    // A local timer: it goes when exec returns, so a deadline left over from one run can't end the
    // loop of a later one.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(stillRunning); });
    deadline.start(60'000);
    return QCoreApplication::exec();
}

// Searches all descendants of the window, and hidden boxes are found too, hence the visibility
// check. Gives null when no box is showing.
QMessageBox* visibleSheetOn(QWidget* window) {
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// SetUp leaves the application with the two things a quit has to deal with: the value "s3" on the
// clipboard and a sheet marked as holding typed input. The derived fixtures below build on the
// same state.
class Quit : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clipboard outlives a single test, so it is emptied before and after; text found
        // there later comes from this test's own copy.
        QApplication::clipboard()->clear();
        // Stored before the application starts, since the lookup below expects TOKEN among the
        // summaries without reloading.
        h.store->addSecret({"web", "TOKEN", {'s', '3'}, {}});
        main = h.startToActiveMainWindow();
        ASSERT_TRUE(main);

        // Our concealed copy of a value on the system clipboard, then unsaved input.
        const auto& all = h.app->model().library().allSummaries();
        auto token = std::find_if(all.begin(), all.end(),
                                  [](const SecretSummary& s) { return s.name == "TOKEN"; });
        ASSERT_NE(token, all.end());
        // Empty until the callback has run, so that "no answer yet" is told apart from a copy that
        // failed.
        std::optional<bool> copied;
        h.app->model().editingArea().copyValue(*token, [&](bool ok) { copied = ok; });
        ASSERT_TRUE(spinUntil([&] { return copied.has_value(); }));
        ASSERT_TRUE(*copied);
        ASSERT_EQ(QApplication::clipboard()->text(), QStringLiteral("s3"));
        // A made-up id is enough to count as unsaved input; no sheet is opened here.
        h.app->model().sheets().setTypedInputSheets({QUuid::createUuid()});
    }
    void TearDown() override { QApplication::clipboard()->clear(); }

    // The system clipboard service is used because the tests read the result from
    // QApplication::clipboard().
    AppHarness h{true,
                 {.authenticator = std::make_shared<fakes::FakeAuthenticator>(),
                  .clipboard = std::make_shared<SystemClipboard>(),
                  .ownQuit = true}};
    QWidget* main = nullptr;
};

TEST_F(Quit, DiscardAndQuitEndsTheApplication) {
    // Arranged before the loop starts: the question comes up inside runApplication, which doesn't
    // return until the application ends.
    answerAlertWith(QStringLiteral("Discard and Quit"));
    // The zero timer fires once the loop is running. Pressed directly, the key could ask for an
    // exit before exec, which has no effect on the loop started afterwards.
    QTimer::singleShot(0, main, [this] { QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier); });
    EXPECT_EQ(runApplication(), 0) << "the application was still running";
    EXPECT_EQ(visibleSheetOn(main), nullptr) << "the window asked again";
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(Quit, ATerminationSignalEndsTheApplicationWithoutAsking) {
    // Must exist before the signal is raised: the default action of SIGTERM would kill the test
    // process.
    QuitSignals quitSignals(endApplication);
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(runApplication(), 0) << "the application was still running";
    // No message box on the main window, and no modal window of another parent either.
    EXPECT_EQ(visibleSheetOn(main), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

// Where the keyboard focus is when Ctrl+Q is pressed: a sheet over a window, and an alert over
// that sheet or over a window without one.
struct ModalOver {
    // The name given to windows().open.
    const char* window;
    bool sheet;
    // The alert's parent is the sheet if there is one, otherwise the window.
    bool alertOnTop;
};

class QuitFromModal : public Quit, public ::testing::WithParamInterface<ModalOver> {};

// Being visible isn't enough: the sheet must also be the active window before keys are typed,
// since they go to the application's focus widget.
QDialog* activeDialogOver(QWidget* window) {
    for (QDialog* dialog : window->findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->isActiveWindow())
            return dialog;
    return nullptr;
}

TEST_P(QuitFromModal, CtrlQAsksAndDiscardAndQuitEndsTheApplication) {
    QWidget* window = h.app->windows().open(GetParam().window);
    ASSERT_TRUE(window);
    ASSERT_TRUE(becomesActive(window));
    // Follows whatever is in front. With {"main", true, true} it goes from the window to the sheet
    // to the alert; with {"settings", false, true} from the window straight to the alert.
    QWidget* top = window;
    if (GetParam().sheet) {
        h.app->model().sheets().setShowingAddSecret(true);
        ASSERT_TRUE(spinUntil([&] { return activeDialogOver(window) != nullptr; }));
        top = activeDialogOver(window);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("HALF_TYPED"));
    }
    if (GetParam().alertOnTop) {
        auto* alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Note"),
                                      QStringLiteral("Over the window"), QMessageBox::Ok, top);
        alert->setWindowModality(Qt::WindowModal);
        // open() returns at once, where exec() would wait here for an answer. The alert belongs to
        // its parent, which deletes it.
        alert->open();
        ASSERT_TRUE(becomesActive(alert));
        top = alert;
    }
    // The focus can arrive later than the activation. Without this wait the key might go to a
    // widget beneath, and the case would not test a quit from the modal.
    ASSERT_TRUE(spinUntil([top] {
        return QApplication::focusWidget() && QApplication::focusWidget()->window() == top;
    })) << "the focus never reached the window on top";
    QWidget* focused = QApplication::focusWidget();

    answerAlertWith(QStringLiteral("Discard and Quit"));
    // The focused widget is also the timer's context, so the key isn't sent if that widget is gone
    // by then.
    QTimer::singleShot(0, focused,
                       [focused] { QTest::keyClick(focused, Qt::Key_Q, Qt::ControlModifier); });
    EXPECT_EQ(runApplication(), 0) << "Ctrl+Q did not reach the quit";
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

// The unsaved input that makes a quit ask, and the window in front; another window of ours may
// be on screen behind it.
struct QuitAsked {
    const char* window;
    // Adds changes in the secret's detail to the typed input SetUp has already marked; the
    // question is then expected to be about the changes.
    bool unsavedEdits;
    // Only the start of the text is compared, as "Discard unsaved changes to " goes on after that.
    const char* question;
    const char* behind = nullptr;
};

// GoogleTest finds this by argument type and uses it to print the parameter, instead of its raw
// bytes.
void PrintTo(const QuitAsked& c, std::ostream* out) {
    *out << c.window << ": " << c.question;
    if (c.behind)
        *out << " (" << c.behind << " behind)";
}

class QuitQuestionPlacement : public Quit, public ::testing::WithParamInterface<QuitAsked> {};

// The question opens over the window the quit came from, tied to it, as the other alerts do; not
// in the middle of the screen.
TEST_P(QuitQuestionPlacement, OpensCentredOverTheWindowInFront) {
    // Opened and activated first, so that the window under test comes in front of it.
    if (GetParam().behind) {
        QWidget* behind = h.app->windows().open(GetParam().behind);
        ASSERT_TRUE(behind);
        ASSERT_TRUE(becomesActive(behind));
    }
    QWidget* window = h.app->windows().open(GetParam().window);
    ASSERT_TRUE(window);
    ASSERT_TRUE(becomesActive(window));
    if (GetParam().unsavedEdits)
        h.app->model().selection().setDetailHasUnsavedChanges(true);
    // Centred over the window and centred on the screen would look the same for a window in the
    // middle, so it is first moved close to the top left corner.
    const QPoint corner = window->screen()->availableGeometry().topLeft() + QPoint(10, 10);
    ASSERT_TRUE(frameMovedTo(window, corner))
        << "the window did not move away from the middle of the screen";
    ASSERT_TRUE(spinUntil([window] {
        return QApplication::focusWidget() && QApplication::focusWidget()->window() == window;
    }));

    QString question;
    bool looked = false;
    // The look runs while the alert is up and writes to locals by reference, so the test waits for
    // `looked` before it reads the question. "Keep Editing" then lets the application go on.
    lookAtAlertThenAnswer(
        [&](QMessageBox* alert) {
            question = alert->text();
            expectCentredOver(alert, window);
            looked = true;
        },
        QStringLiteral("Keep Editing"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return looked; })) << "no question";
    EXPECT_TRUE(question.startsWith(QLatin1String(GetParam().question))) << question.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Alerts, QuitQuestionPlacement,
    ::testing::Values(QuitAsked{"main", false, "Discard what you entered?"},
                      QuitAsked{"main", true, "Discard unsaved changes to "},
                      QuitAsked{"settings", false, "Discard what you entered?"},
                      QuitAsked{"main", false, "Discard what you entered?", "settings"}),
    [](const auto& info) {
        // Gives mainInput, mainEdits, settingsInput and mainInputBeforesettings; the names must
        // differ within the suite.
        return std::string(info.param.window) + (info.param.unsavedEdits ? "Edits" : "Input") +
               (info.param.behind ? std::string("Before") + info.param.behind : std::string());
    });

INSTANTIATE_TEST_SUITE_P(Modals, QuitFromModal,
                         ::testing::Values(ModalOver{"main", true, false},
                                           ModalOver{"main", true, true},
                                           ModalOver{"settings", false, true}),
                         [](const auto& info) {
                             // Gives mainSheet, mainSheetAlert and settingsAlert.
                             return std::string(info.param.window) +
                                    (info.param.sheet ? "Sheet" : "") +
                                    (info.param.alertOnTop ? "Alert" : "");
                         });

} // namespace
} // namespace orrindel::testing
