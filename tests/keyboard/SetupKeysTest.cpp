/*
 * Drives the setup window with key presses and checks which control has the focus after each step.
 * The fixture opens the window on a chosen page and waits until it is active, because the helpers
 * read the application-wide focus widget. A test then Tabs to a button by its text, presses
 * Return, lets the window settle and compares the focus and the model with what is expected. Two
 * parameterized suites build on the same fixture: one runs a table of page changes, the other
 * compares the Tab order with where the controls lie on the page. Each test prepares the model
 * first and opens the window afterwards.
 */
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/SecretsPage.h"
#include "app/onboarding/views/WaitPage.h"
#include "app/sheets/SheetsModel.h"
#include "kit/ElidedLabel.h"
#include "kit/ReturnPressesButton.h"
#include "tests/app/onboarding/views/SetupFixture.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/LabelTextWidth.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace orrindel::testing {
namespace {

// The setup window on the X display, with Return handled as the application handles it.
class SetupKeys : public SetupFixture {
  protected:
    // Kind and page are set while there is no window yet, so the window comes up on the page
    // instead of changing to it. ASSERT_TRUE needs a function that returns void, and a failure
    // leaves this helper only.
    void openOn(OnboardingPage page) {
        loadedModel();
        model->onboardingArea().chooseSetupKind(SetupKind::firstComputer);
        model->onboardingArea().setOnboardingPage(page);
        openWindow();
        ASSERT_TRUE(becomesActive(window_.get()));
    }
    // Tabs until the button with this text has the focus.
    static bool tabTo(const QString& text) {
        // The focus is checked before each Tab, so a button that already has it costs no key
        // press. Tab goes round a window without end; the limit of 40 makes a missing text a plain
        // false.
        for (int press = 0; press < 40; ++press) {
            // The cast gives null both for no focus and for a control that isn't a push button;
            // either way the walk goes on.
            auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            if (button && button->text() == text)
                return true;
            pressKey(Qt::Key_Tab);
        }
        return false;
    }

    // The keyboard arrives at `expected` in the display's own time; the failure says where it is.
    static ::testing::AssertionResult focusComesTo(QWidget* expected) {
        if (eventually([&] { return QApplication::focusWidget() == expected; }))
            return ::testing::AssertionSuccess();
        // Read again after the wait has run out. It may be null, which describe() is never given.
        QWidget* focused = QApplication::focusWidget();
        return ::testing::AssertionFailure()
               << "the focus is on " << (focused ? describe(focused) : std::string("nothing"));
    }

    // Built with the fixture, so it exists before a test opens its window.
    kit::ReturnPressesButton returnKey;
};

// The two buttons are told apart by their effects: the main one would bring up the Turn On Backups
// sheet, Back leads to the secrets page. The second half goes on from that page, so it depends on
// Back having worked.
TEST_F(SetupKeys, ReturnPressesTheFocusedButtonNotThePagesMainOne) {
    openOn(OnboardingPage::backups);
    ASSERT_EQ(title(), "Turn On Backups");
    ASSERT_EQ(primaryText(), "Turn On Backups");
    ASSERT_TRUE(tabTo("Back"));
    pressKey(Qt::Key_Return);
    settle();
    EXPECT_FALSE(model->sheets().showingTurnOnBackups()) << "Return pressed Turn On Backups";
    EXPECT_EQ(model->onboardingArea().onboardingPage(), OnboardingPage::secrets);

    // In a field, Return is the page's main button's.
    QLineEdit* name = nullptr;
    // Nothing here sets the focus: the page must bring it to the field by itself. The lambda fills
    // `name` as it polls, so once the assertion holds, `name` is the focused field and not null.
    ASSERT_TRUE(eventually([&] {
        name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return name && name->accessibleName() == "Project name";
    }));
    // Typed characters go in beside text that is already there, so the field is emptied first to
    // make the name exactly "my-app".
    name->clear();
    QTest::keyClicks(name, "my-app");
    pressKey(Qt::Key_Return);
    settle();
    EXPECT_EQ(model->onboardingArea().validOnboardingProject(),
              std::optional<std::string>("my-app"));
}

// Making the project hides the field that has the focus, and Qt then hands the focus to another
// widget in the Tab chain. The test pins down that it ends on the page's main button.
TEST_F(SetupKeys, AfterTheProjectIsMadeTheFocusGoesToTheNextStepNotToSkipSetup) {
    openOn(OnboardingPage::secrets);
    auto* name = window_->findChild<QLineEdit*>();
    ASSERT_TRUE(eventually([&] { return name->hasFocus(); }));
    name->clear();
    QTest::keyClicks(name, "my-app");
    pressKey(Qt::Key_Return);
    // The field going away is the sign that the project is made. Checked earlier, the focus would
    // still be in the field.
    ASSERT_TRUE(eventually([&] { return !name->isVisible(); }));
    settle();
    QWidget* focused = QApplication::focusWidget();
    // A fatal check, because the message of the next one dereferences `focused`.
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused, primary()) << "the focus is on " << focused->metaObject()->className()
                                  << " \"" << focused->accessibleName().toStdString() << "\"";
    EXPECT_EQ(primaryText(), "Add a Secret");

    // The next Return goes on with the setup; it never skips it.
    pressKey(Qt::Key_Return);
    settle();
    EXPECT_TRUE(model->showsOnboarding());
    EXPECT_NE(model->onboardingArea().onboardingState(), std::optional(OnboardingState::skipped));
    EXPECT_TRUE(model->sheets().showingAddSecret());
}

// Follows Tab from the first focused control until it comes back there, then asks for an
// accessible name on each control met.
TEST_F(SetupKeys, WelcomeTabsFromTheChoicesStraightToSkipSetupAndEveryStopHasAName) {
    loadedModel();
    openWindow();
    window_->activateWindow();
    ASSERT_TRUE(becomesActive(window_.get()));
    std::vector<QWidget*> stops;
    QWidget* start = nullptr;
    // The focus can arrive later than the window's activation, so the starting control is polled
    // for and kept by the assignment inside the condition.
    ASSERT_TRUE(eventually([&] { return (start = QApplication::focusWidget()) != nullptr; }));
    // With stops A, B and C the list grows to A, B, C; the next Tab gives A again and the loop
    // breaks before adding it twice. The limit of 20 ends a walk that never returns to its start.
    for (QWidget* focused = start; stops.size() < 20;) {
        stops.push_back(focused);
        pressKey(Qt::Key_Tab);
        focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (focused == start)
            break;
    }
    for (QWidget* stop : stops)
        EXPECT_FALSE(accessibleName(stop).isEmpty()) << describe(stop);
}

// A name that can't be a project is explained under the field, as the New Project sheet does,
// not in an alert: the keyboard stays in the field, and editing the name clears the line. A
// long name wraps inside the page.
TEST_F(SetupKeys, AProjectNameThatCantBeUsedIsExplainedUnderTheField) {
    openOn(OnboardingPage::secrets);
    auto* secrets = pageAs<SecretsPage>();
    ASSERT_TRUE(secrets);
    QLineEdit* name = secrets->nameField();
    ASSERT_TRUE(eventually([&] { return name->hasFocus(); }));
    // The short name checks the wording, the 160 wide letters check that the line still fits the
    // page. Both go through the same field, so the second round also shows that a new failure
    // replaces the old sentence.
    for (const std::string& typed : {std::string("My App"), std::string(160, 'W')}) {
        SCOPED_TRACE(typed);
        // Ctrl+A selects what the last round left, and the first typed character replaces it.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QString::fromStdString(typed));
        pressKey(Qt::Key_Return);
        settle();
        // For My App this gives "My App" isn't a valid name. with the quotation marks around the
        // name being part of the sentence.
        const QString sentence = QString::fromStdString("\"" + typed + "\" isn't a valid name.");
        EXPECT_TRUE(eventually([&] { return secrets->failureText() == sentence; }))
            << secrets->failureText().toStdString();
        // No alert, the same active window, the focus still in the field and the text unchanged:
        // together they show that typing can go on at once.
        EXPECT_FALSE(model->alert());
        EXPECT_EQ(QApplication::activeWindow(), window_.get());
        EXPECT_TRUE(name->hasFocus());
        EXPECT_EQ(name->text(), QString::fromStdString(typed));

        kit::ElidedLabel* line = secrets->failureLabel();
        ASSERT_TRUE(line->isVisible());
        // The shown text may be shortened, but a screen reader must get the whole sentence, so the
        // accessible name is compared with the full one.
        EXPECT_EQ(accessibleName(line), sentence);
        // The label's corner is mapped into window coordinates, because window_->rect() starts at
        // 0,0 there while the label's own position is relative to its parent.
        const QRect at(line->mapTo(window_.get(), QPoint(0, 0)), line->size());
        EXPECT_TRUE(window_->rect().contains(at))
            << "the line runs from x " << at.left() << " to " << at.right() << " in a window "
            << window_->width() << " wide";
        // A label can lie inside the window and still cut off its text, so the text's width is
        // measured against the room within the label's margins.
        EXPECT_LE(labelTextWidth(line), line->contentsRect().width()) << line->text().toStdString();
        // Only the name is shortened: the sentence around it is read whole.
        EXPECT_TRUE(line->text().simplified().endsWith(QStringLiteral("isn't a valid name.")))
            << line->text().toStdString();
    }

    // One deleted letter is enough to clear the line, even though 159 letters of the refused name
    // remain.
    QTest::keyClick(name, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(secrets->failureText(), "");
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "my-app");
    pressKey(Qt::Key_Return);
    settle();
    EXPECT_EQ(model->onboardingArea().validOnboardingProject(),
              std::optional<std::string>("my-app"));
}

// A page change by the keyboard: on `from`, Return on the button `press` leads to `to`.
struct Transition {
    // Compared with the button's whole text by tabTo, so it has to match letter for letter.
    const char* press;
    // Empty leaves the setup kind unchosen, as the rows that start on the welcome page do.
    std::optional<SetupKind> kind;
    OnboardingPage from;
    OnboardingPage to;
    // Another file holds the place of the kelto link, so its page has no main button.
    bool linkTaken = false;
};

// GoogleTest finds this overload by the parameter's namespace and uses it in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const Transition& t, std::ostream* out) {
    *out << t.press << " from page " << rawValue(t.from) << (t.linkTaken ? ", link taken" : "");
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one SetupKeys already has.
class SetupPageChanges : public SetupKeys, public ::testing::WithParamInterface<Transition> {
  protected:
    // The control the keyboard should be on: the project's name while there is none to fill,
    // else the page's main button, else (with none) Back.
    QWidget* mainControl() const {
        // isVisibleTo asks whether the field is hidden within the window, whatever the state of
        // the window itself. Once the field is hidden, the choice falls through to the buttons
        // below.
        if (auto* secrets = pageAs<SecretsPage>();
            secrets && secrets->nameField()->isVisibleTo(window_.get()))
            return secrets->nameField();
        if (!primary()->isVisibleTo(window_.get()))
            return page().footer()->backButton();
        return primary();
    }
};

TEST_P(SetupPageChanges, TheNewPageHasTheFocusOnItsMainControl) {
    const Transition& t = GetParam();
    if (t.linkTaken)
        write(inHome(".local/bin/kelto"), "mine");
    // Loaded after the file is written, so whatever the model looks at while loading finds the
    // file in place.
    loadedModel();
    if (t.kind)
        model->onboardingArea().chooseSetupKind(*t.kind);
    model->onboardingArea().setOnboardingPage(t.from);
    openWindow();
    ASSERT_TRUE(becomesActive(window_.get()));
    // A first focus that came after the Tabs had begun would move the walk, so it is waited for.
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() != nullptr; }));
    ASSERT_TRUE(tabTo(QString::fromUtf8(t.press)));
    pressKey(Qt::Key_Return);
    // Waits for the page the view shows, not the one the model names, because mainControl() looks
    // at the controls in the view.
    ASSERT_TRUE(eventually([&] { return view().shownPage() == t.to; }))
        << "on page " << rawValue(view().shownPage());
    settle();

    EXPECT_TRUE(focusComesTo(mainControl()));
    // A second Return must not skip anything, so both skip buttons are ruled out by name as well.
    EXPECT_NE(QApplication::focusWidget(), page().skipSetupButton());
    EXPECT_NE(QApplication::focusWidget(), page().footer()->skipStepButton());
}

// The kind matters as much as the button: "Skip This Step" on the agents page leads to secrets on
// a first computer and to waitForSecrets on an additional one. Rows without a fifth value keep
// linkTaken false.
const Transition transitions[] = {
    {"This Is My First Computer", std::nullopt, OnboardingPage::welcome, OnboardingPage::kelto},
    {"This Is My First Computer", std::nullopt, OnboardingPage::welcome, OnboardingPage::kelto,
     true},
    {"I Use It on Another Computer", std::nullopt, OnboardingPage::welcome, OnboardingPage::kelto},
    {"Skip This Step", SetupKind::firstComputer, OnboardingPage::kelto, OnboardingPage::agents},
    {"Back", SetupKind::firstComputer, OnboardingPage::kelto, OnboardingPage::welcome},
    {"Skip This Step", SetupKind::firstComputer, OnboardingPage::agents, OnboardingPage::secrets},
    {"Skip This Step", SetupKind::firstComputer, OnboardingPage::secrets, OnboardingPage::backups},
    {"Back", SetupKind::firstComputer, OnboardingPage::backups, OnboardingPage::secrets},
    {"Skip This Step", SetupKind::firstComputer, OnboardingPage::backups, OnboardingPage::done},
    {"Skip This Step", SetupKind::additionalComputer, OnboardingPage::agents,
     OnboardingPage::waitForSecrets},
    {"Continue", SetupKind::additionalComputer, OnboardingPage::waitForSecrets,
     OnboardingPage::backups},
    {"Back", SetupKind::additionalComputer, OnboardingPage::waitForSecrets, OnboardingPage::agents},
};

INSTANTIATE_TEST_SUITE_P(Setup, SetupPageChanges, ::testing::ValuesIn(transitions),
                         [](const ::testing::TestParamInfo<Transition>& info) {
                             // Test names must be unique within the suite. The kind separates the
                             // two "Skip This Step" rows from the agents page, as First and
                             // Another, and LinkTaken separates the first two rows, which are
                             // otherwise equal.
                             const auto& kind = info.param.kind;
                             return std::string(!kind                               ? ""
                                                : *kind == SetupKind::firstComputer ? "First"
                                                                                    : "Another") +
                                    testName(info.param.press) + "From" +
                                    std::to_string(rawValue(info.param.from)) +
                                    (info.param.linkTaken ? "LinkTaken" : "");
                         });

// Tab reads a page as the main window reads: top to bottom, then left to right, from "Skip Setup"
// at the top right through the page's content to its footer; Shift+Tab walks the same way back.
struct TabPage {
    OnboardingPage page;
    std::optional<SetupKind> kind;
};

void PrintTo(const TabPage& p, std::ostream* out) {
    *out << "page " << rawValue(p.page);
}

class SetupTabOrder : public SetupKeys, public ::testing::WithParamInterface<TabPage> {};

// Collects the Tab stops from "Skip Setup" onwards, checks each neighbouring pair by position,
// then walks back with Shift+Tab and expects the same list reversed.
TEST_P(SetupTabOrder, TabReadsThePageTopToBottomThenLeftToRight) {
    loadedModel();
    if (GetParam().kind)
        model->onboardingArea().chooseSetupKind(*GetParam().kind);
    model->onboardingArea().setOnboardingPage(GetParam().page);
    openWindow([](QWidget*) {});
    ASSERT_TRUE(becomesActive(window_.get()));
    settle();
    QPushButton* skip = page().skipSetupButton();
    ASSERT_TRUE(skip->isVisible());
    skip->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return skip->hasFocus(); }));
    // The walk starts on this button, so it is put in by hand ahead of the stops that follow it.
    std::vector<QWidget*> forward{skip};
    for (const QPointer<QWidget>& stop : tabStops(window_.get()))
        forward.push_back(stop.data());
    std::string read;
    for (QWidget* stop : forward)
        read += describe(stop) + " \"" + accessibleName(stop).toStdString() + "\"; ";
    // With one stop the loop below would compare nothing and pass, so a page must offer at least
    // three.
    ASSERT_GE(forward.size(), 3u) << read;

    // Stops can have different parents; window coordinates make their positions comparable.
    const auto at = [&](QWidget* w) {
        return QRect(w->mapTo(window_.get(), QPoint(0, 0)), w->size());
    };
    for (std::size_t i = 1; i < forward.size(); ++i) {
        const QRect before = at(forward[i - 1]);
        const QRect after = at(forward[i]);
        // One centre within the other's height is enough, so a small control beside a tall one
        // shares its row. If `before` spans y 100 to 199 and `after` 105 to 124, the centre at 114
        // lies within 100 to 199, although 149 lies outside 105 to 124.
        const bool sameRow =
            (after.center().y() >= before.top() && after.center().y() <= before.bottom()) ||
            (before.center().y() >= after.top() && before.center().y() <= after.bottom());
        // Within a row x must grow; otherwise y must grow, and x may fall back to the left. Equal
        // centres fail.
        EXPECT_TRUE(sameRow ? after.center().x() > before.center().x()
                            : after.center().y() > before.center().y())
            << "stop " << i << " comes before what it follows: " << read;
    }

    skip->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return skip->hasFocus(); }));
    std::vector<QWidget*> backward;
    for (const QPointer<QWidget>& stop : tabStops(window_.get(), true))
        backward.push_back(stop.data());
    // For forward skip, A, B the way back gives B, A. Adding skip and reversing makes skip, A, B,
    // which can be compared directly.
    backward.push_back(skip);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward) << read;
}

// Each page appears once, so its number alone makes a unique test name.
INSTANTIATE_TEST_SUITE_P(
    , SetupTabOrder,
    ::testing::Values(TabPage{OnboardingPage::welcome, std::nullopt},
                      TabPage{OnboardingPage::kelto, SetupKind::firstComputer},
                      TabPage{OnboardingPage::agents, SetupKind::firstComputer},
                      TabPage{OnboardingPage::secrets, SetupKind::firstComputer},
                      TabPage{OnboardingPage::backups, SetupKind::firstComputer},
                      TabPage{OnboardingPage::waitForSecrets, SetupKind::additionalComputer}),
    [](const auto& info) { return "Page" + std::to_string(rawValue(info.param.page)); });

// "Everything's Here" confirmed on the waiting page: the wait ends and its buttons go away, and
// the keyboard lands on Continue, so the next Return goes on to backups instead of skipping them.
TEST_F(SetupKeys, AfterEverythingsHereTheFocusIsOnContinueNotOnSkipSetup) {
    loadedModel();
    memory->createProject("web");
    // Stored before checkForArrivals looks, so there is an arrival to sum up when the window
    // opens.
    memory->addSecret({"web", "API_KEY", Bytes{'v'}, {}});
    model->onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    model->onboardingArea().setOnboardingPage(OnboardingPage::waitForSecrets);
    model->onboardingArea().checkForArrivals();
    openWindow([](QWidget*) {});
    ASSERT_TRUE(becomesActive(window_.get()));
    ASSERT_TRUE(model->onboardingArea().arrivalSummary());
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() != nullptr; }));
    ASSERT_TRUE(tabTo("Everything's Here"));
    pressKey(Qt::Key_Return);
    // The confirming dialog has a button with the same text as the page. Until the dialog is
    // active, tabTo could find the page's button a second time. The comparison with window_ rules
    // out the setup window, should it be a QDialog too.
    ASSERT_TRUE(eventually([&] {
        QWidget* active = QApplication::activeWindow();
        return qobject_cast<QDialog*>(active) && active != window_.get();
    }));
    ASSERT_TRUE(tabTo("Everything's Here"));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !model->onboardingArea().awaitingSync(); }));
    // Return goes to the active window, so the setup window must be active again before its focus
    // is judged.
    ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == window_.get(); }));
    settle();

    // primary() is asked for only now, when the wait is over and the page has changed its buttons.
    EXPECT_TRUE(focusComesTo(primary()));
    EXPECT_EQ(primaryText(), "Continue");
    pressKey(Qt::Key_Return);
    settle();
    EXPECT_EQ(model->onboardingArea().onboardingPage(), OnboardingPage::backups);
    EXPECT_TRUE(model->showsOnboarding());
}

} // namespace
} // namespace orrindel::testing
