// The main window's keys on the display: Tab reaches every control, the arrow keys walk the rows,
// and the project sheets and the delete question answer Return and Escape where the focus is.

#include "app/editor/SecretDetail.h"
#include "app/main/DetailColumn.h"
#include "app/main/ListHeader.h"
#include "app/main/NameSheet.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SecretList.h"
#include "app/main/SidebarListModel.h"
#include "app/onboarding/views/GetStartedSection.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/ReturnPressesButton.h"
#include "kit/SidebarFooter.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCursor>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <utility>

namespace orrindel::testing {
namespace {

// Drives a real main window with key presses, mouse clicks and, for the wheel, xdotool, then
// checks the focused widget, the selection model and the sheets model. A test first writes its
// secrets and settings, then calls shown(), which loads the model and opens the window, and only
// then selects a project or presses keys. Much of what the window does arrives through the event
// loop, so a test waits with eventually() for the focus or a widget before the next key, which
// would otherwise go to whatever had the focus before. The tests cover the Tab cycle, the tag
// chips as one group of choices, and the sheets and the question opened from the sidebar.
class MainWindowKeys : public MainWindowOnDisplay {
  protected:
    // Runs before any test body, so a test can still change a setting before its first shown(), as
    // the Tab order test does with onboardingState.
    MainWindowKeys() { setupDoneBefore(); }
    // The first call loads the model and opens the window; later calls return the same window.
    // Until then `window` is null, so a test has to come through here before it uses `window`
    // directly.
    MainWindow& shown() {
        if (!window) {
            loadedModel();
            showMainWindow();
        }
        return *window;
    }
    // The window showing my-app, whose one secret carries `tags`, once the strip holds its chips.
    ListHeader* showTagStrip(const std::vector<std::string>& tags) {
        // The secret goes in before shown(), so it is already there when the model loads.
        addSecret("my-app", "API_KEY", tags);
        shown();
        model->selection().setSidebarSelection(SidebarItem::project("my-app"));
        ListHeader* header = window->secretList()->header();
        // One chip more than there are tags, because All comes first: {"prod", "staging"} gives
        // three chips. This is an EXPECT because ASSERT needs a function returning void; after a
        // timeout the header is still returned, so a test that indexes the chips should assert
        // their number itself.
        EXPECT_TRUE(eventually(
            [&] { return header->isVisible() && header->chips().size() == tags.size() + 1; }));
        return header;
    }
    // The strip with thirty tags, more than its width shows.
    ListHeader* showLongTagStrip() {
        // The names run from tag-number-0 to tag-number-29, which makes 31 chips together with
        // All.
        std::vector<std::string> tags;
        for (int i = 0; i < 30; ++i)
            tags.push_back("tag-number-" + std::to_string(i));
        return showTagStrip(tags);
    }
    QStringList sidebarTexts() {
        QStringList texts;
        auto* rows = shown().sidebar()->rows();
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->index(row).data().toString();
        return texts;
    }
};

TEST_F(MainWindowKeys, TabReachesEveryControlAndEachHasAName) {
    addSecret("my-app", "API_KEY", {"prod"});
    addSecret("my-app", "DB_URL");
    shown();
    model->selection().setSidebarSelection(SidebarItem::project("my-app"));
    settle();
    // Ctrl+F gives the walk a known start: the search field has the focus before tabStops() runs.
    pressKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == window->searchField(); }));

    // The result of tabStops() doesn't hold the widget the walk started from, so the search field
    // is put in front by hand.
    std::vector<QPointer<QWidget>> reached = tabStops(window.get());
    reached.insert(reached.begin(), window->searchField());
    auto reachedWidget = [&](QWidget* widget) {
        return std::find(reached.begin(), reached.end(), widget) != reached.end();
    };
    EXPECT_TRUE(reachedWidget(window->sidebar()->list()));
    EXPECT_TRUE(reachedWidget(window->sidebar()->newProjectButton()));
    EXPECT_TRUE(reachedWidget(window->secretList()->sortButton()));
    EXPECT_TRUE(reachedWidget(window->secretList()->addSecretButton()));
    // No tag is chosen here, so All, the first chip, is the one that Tab stops at.
    EXPECT_TRUE(reachedWidget(window->secretList()->header()->chips()[0]));
    EXPECT_TRUE(reachedWidget(window->secretList()->list()));

    for (QWidget* widget : reached) {
        // The stops are QPointers, which turn null when their widget is destroyed; this ends the
        // test before such a stop is used.
        ASSERT_TRUE(widget);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
            << widget->metaObject()->className();
    }

    // The rows answer the arrow keys; Shift extends the selection.
    auto* list = window->secretList()->list();
    list->setFocus();
    ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
    // With two rows, Down then Up ends on the top row whether Down lands on the first or the
    // second, so the check doesn't depend on where the list starts. A secret's ID is its project
    // and its key joined by a slash.
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Up);
    EXPECT_EQ(model->selection().selectedSecretIDs(), std::set<std::string>{"my-app/API_KEY"});
    // Extends the selection from API_KEY to DB_URL; with two secrets selected the detail pane
    // shows a count in place of one secret.
    pressKey(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(window->detail()->placeholderTitle(), "2 Secrets Selected");
}

// Makes the failure messages readable: each stop becomes its class name and its accessible name in
// quotes, joined by " > ". A widget without an accessible interface gets an empty name, but a null
// stop would crash here.
QString describeStops(const std::vector<QWidget*>& stops) {
    QStringList names;
    for (QWidget* stop : stops) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(stop);
        names << QStringLiteral("%1 '%2'").arg(QString::fromLatin1(stop->metaObject()->className()),
                                               accessible ? accessible->text(QAccessible::Name)
                                                          : QString());
    }
    return names.join(QStringLiteral(" > "));
}

TEST_F(MainWindowKeys, TabReadsTheWindowTopToBottomThenLeftToRight) {
    // Get Started shows its open steps, the project's secrets carry tags, a secret is selected;
    // the steps, the chips and the detail are all made after the window.
    settings->setText("onboardingState", "skipped");
    // Both secrets carry prod, which still gets a single chip, so the strip waited for below holds
    // three: All, prod and staging.
    addSecret("my-app", "API_KEY", {"prod", "staging"});
    addSecret("my-app", "DB_URL", {"prod"});
    shown();
    // As the application does once the window is up: Get Started makes its steps again.
    window->setOpenSettings([] {});
    GetStartedSection* getStarted = window->getStarted();
    ASSERT_TRUE(eventually([&] { return getStarted->isVisible() && !getStarted->rows().empty(); }));
    model->selection().setSidebarSelection(SidebarItem::project("my-app"));
    // Selecting exactly one secret is what brings a SecretDetail into the detail pane; its
    // controls are the stops expected after the list.
    model->selection().setSelectedSecretIDs({"my-app/API_KEY"});
    ListHeader* header = window->secretList()->header();
    ASSERT_TRUE(eventually([&] {
        return header->isVisible() && header->chips().size() == 3u &&
               window->detail()->findChild<SecretDetail*>() != nullptr;
    }));
    settle();

    // Built in the order the window should be read: the search field, Get Started's hide button,
    // its step buttons, then the columns from left to right. A step whose control is not a button
    // is left out by the cast.
    std::vector<QWidget*> expected{window->searchField(), getStarted->hideButton()};
    for (const auto& row : getStarted->rows())
        if (auto* button = qobject_cast<QAbstractButton*>(row.control))
            expected.push_back(button);
    // Four means the search field, the hide button and at least two steps; with fewer, the order
    // check would prove little about the steps.
    ASSERT_GE(expected.size(), 4u) << "Get Started offers fewer actions than it should";
    // The strip adds only its first chip, since All is chosen and the other chips are not Tab
    // stops.
    const std::vector<QWidget*> columns{window->sidebar()->list(),
                                        window->sidebar()->newProjectButton(),
                                        window->secretList()->sortButton(),
                                        window->secretList()->addSecretButton(),
                                        header->chips()[0],
                                        window->secretList()->list()};
    expected.insert(expected.end(), columns.begin(), columns.end());

    window->searchField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return window->searchField()->hasFocus(); }));
    std::vector<QWidget*> forward{window->searchField()};
    for (const QPointer<QWidget>& stop : tabStops(window.get()))
        forward.push_back(stop.data());
    // Strictly greater, for two reasons: the prefix copied below must lie inside `forward`, and at
    // least one stop has to be left over for the detail pane.
    ASSERT_GT(forward.size(), expected.size()) << describeStops(forward).toStdString();
    EXPECT_EQ(std::vector<QWidget*>(forward.begin(), forward.begin() + expected.size()), expected)
        << describeStops(forward).toStdString();
    // The detail's own controls close the cycle, before it starts again at the search field.
    for (std::size_t i = expected.size(); i < forward.size(); ++i)
        EXPECT_TRUE(window->detail()->isAncestorOf(forward[i]))
            << "after the list: " << describeStops({forward[i]}).toStdString();

    // Shift+Tab walks the same cycle backwards.
    window->searchField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return window->searchField()->hasFocus(); }));
    // If the forward walk is S, A, B, C, the backward one yields C, B, A. Adding S at the end and
    // reversing gives S, A, B, C, which can be compared directly.
    std::vector<QWidget*> backward;
    for (const QPointer<QWidget>& stop : tabStops(window.get(), true))
        backward.push_back(stop.data());
    backward.push_back(window->searchField());
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward) << describeStops(backward).toStdString();
}

TEST_F(MainWindowKeys, TheTagChipsAreOneChoiceThatTheArrowKeysMove) {
    ListHeader* header = showTagStrip({"prod", "staging"});
    const std::vector<TagChipButton*> chips = header->chips();
    ASSERT_EQ(chips.size(), 3u);
    // Only the chosen chip is a stop; neither the strip nor its inside is one.
    auto stops = [&] {
        // findChildren() goes through all descendants but not the header, so the header is tested
        // separately below. The mask picks out each policy that includes Tab, so StrongFocus
        // counts and ClickFocus doesn't. isVisibleTo() leaves out children that are hidden within
        // the strip.
        std::vector<QWidget*> found;
        for (QWidget* widget : header->findChildren<QWidget*>())
            if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
                widget->isVisibleTo(header))
                found.push_back(widget);
        if ((header->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            found.push_back(header);
        return found;
    };
    EXPECT_EQ(stops(), std::vector<QWidget*>{chips[0]});
    for (TagChipButton* chip : chips)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(chip)->role(), QAccessible::RadioButton)
            << chip->text().toStdString();

    // One key press with what must follow it: the index of the chip that is chosen and focused,
    // and the tag filter, where nullopt stands for All.
    struct Step {
        Qt::Key key;
        int chosen;
        std::optional<std::string> filter;
    };
    // Each step goes on from the one before, so their order matters: the choice moves from 0 to 1,
    // 2, 1 and back to 0.
    const Step steps[] = {{Qt::Key_Right, 1, "prod"},
                          {Qt::Key_Right, 2, "staging"},
                          {Qt::Key_Left, 1, "prod"},
                          {Qt::Key_Left, 0, std::nullopt}};
    chips[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return chips[0]->hasFocus(); }));
    for (const Step& step : steps) {
        pressKey(step.key);
        ASSERT_TRUE(eventually([&] { return chips[step.chosen]->hasFocus(); })) << step.chosen;
        EXPECT_EQ(model->selection().tagFilter(), step.filter) << step.chosen;
        // Looks at all three chips, not just the chosen one, so a chip that stayed checked after
        // the choice moved on fails too. The accessible state has to agree with the button's own.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(chips[i]->isChecked(), i == step.chosen) << step.chosen << " " << i;
            EXPECT_EQ(QAccessible::queryAccessibleInterface(chips[i])->state().checked,
                      i == step.chosen);
        }
        EXPECT_EQ(stops(), std::vector<QWidget*>{chips[step.chosen]});
    }
}

// Pressing the chosen chip goes back to All; the focus goes with the choice, so the arrow keys
// go on choosing from there.
enum class PressBy { space, returnKey, click };

// Runs its test once for each PressBy value. It adds WithParamInterface rather than TestWithParam
// because MainWindowKeys already brings in the gtest fixture base.
class ChosenChipPressed : public MainWindowKeys, public ::testing::WithParamInterface<PressBy> {};

// Used for failure output and also as the suffix of the test's name, so each value needs its own
// non-empty name made of letters and digits. The return after the switch is reached only by a
// value outside the enumeration.
std::string nameOf(PressBy press) {
    switch (press) {
    case PressBy::space:
        return "Space";
    case PressBy::returnKey:
        return "Return";
    case PressBy::click:
        return "Click";
    }
    return {};
}

// gtest finds this through argument-dependent lookup, so it has to stay in the same namespace as
// PressBy.
void PrintTo(PressBy press, std::ostream* out) {
    *out << nameOf(press);
}

TEST_P(ChosenChipPressed, TheFocusFollowsTheChoiceToAllAndTheArrowsKeepChoosing) {
    kit::ReturnPressesButton returnKey;
    const std::vector<TagChipButton*> chips = showTagStrip({"prod", "staging"})->chips();
    ASSERT_EQ(chips.size(), 3u);
    chips[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return chips[0]->hasFocus(); }));
    // Moves the choice from All to prod, so each of the three presses meets a chip that is already
    // chosen and has the focus.
    pressKey(Qt::Key_Right);
    ASSERT_TRUE(eventually([&] { return chips[1]->hasFocus(); }));
    ASSERT_EQ(model->selection().tagFilter(), "prod");

    // The two keys go to the focused widget, which is why the focus on chips[1] was awaited above;
    // the click names its chip itself.
    switch (GetParam()) {
    case PressBy::space:
        pressKey(Qt::Key_Space);
        break;
    case PressBy::returnKey:
        pressKey(Qt::Key_Return);
        break;
    case PressBy::click:
        QTest::mouseClick(chips[1], Qt::LeftButton);
        break;
    }
    EXPECT_EQ(model->selection().tagFilter(), std::nullopt);
    ASSERT_TRUE(eventually([&] { return chips[0]->hasFocus(); })) << "the focus stays behind";
    EXPECT_TRUE(chips[0]->isChecked());

    // Two presses that give prod and then staging show that the walk starts again from All at
    // index 0.
    pressKey(Qt::Key_Right);
    EXPECT_TRUE(eventually([&] { return chips[1]->hasFocus(); }));
    EXPECT_EQ(model->selection().tagFilter(), "prod") << "the arrows no longer choose";
    pressKey(Qt::Key_Right);
    EXPECT_TRUE(eventually([&] { return chips[2]->hasFocus(); }));
    EXPECT_EQ(model->selection().tagFilter(), "staging");
}

INSTANTIATE_TEST_SUITE_P(Presses, ChosenChipPressed,
                         ::testing::Values(PressBy::space, PressBy::returnKey, PressBy::click),
                         [](const ::testing::TestParamInfo<PressBy>& info) {
                             // Gives names ending in /Space, /Return and /Click in place of plain
                             // indexes.
                             return nameOf(info.param);
                         });

// A chip chosen from elsewhere, as a screen reader chooses it, leaves the focus where it is: only
// from a chip does the focus go with the choice.
TEST_F(MainWindowKeys, AChipChosenFromElsewhereLeavesTheFocusWhereItIs) {
    const std::vector<TagChipButton*> chips = showTagStrip({"prod", "staging"})->chips();
    ASSERT_EQ(chips.size(), 3u);
    // Two places outside the strip, one after the other. The element type is spelled out because
    // the two pointers have different types, from which no common one could be deduced.
    for (QWidget* place :
         std::initializer_list<QWidget*>{window->secretList()->list(), window->searchField()}) {
        place->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return place->hasFocus(); }));
        // A tag, then All again.
        const std::pair<TagChipButton*, std::optional<std::string>> choices[] = {
            {chips[1], "prod"}, {chips[0], std::nullopt}};
        // Ends on All, so the second place also starts without a filter and choosing prod is a
        // real change again.
        for (const auto& [chip, filter] : choices) {
            QAccessibleActionInterface* actions =
                QAccessible::queryAccessibleInterface(chip)->actionInterface();
            ASSERT_TRUE(actions);
            // Toggles the chip through its accessible interface, without a key or a click that
            // could move the focus by itself.
            actions->doAction(QAccessibleActionInterface::toggleAction());
            ASSERT_TRUE(eventually([&] { return model->selection().tagFilter() == filter; }))
                << chip->text().toStdString();
            // The next check is that something does not happen. An eventually() would pass at
            // once, so pending work gets its chance to move the focus first.
            settle();
            EXPECT_TRUE(place->hasFocus())
                << place->accessibleName().toStdString() << ": the focus went to "
                << (QApplication::focusWidget()
                        ? QApplication::focusWidget()->accessibleName().toStdString()
                        : "nothing");
        }
    }
}

TEST_F(MainWindowKeys, TheMouseWheelOverTheTagChipsScrollsTheStripSideways) {
    if (!hasXdotool())
        GTEST_SKIP() << "needs xdotool";
    ListHeader* header = showLongTagStrip();
    ASSERT_EQ(header->chips().size(), 31u);
    QScrollBar* bar = header->horizontalScrollBar();
    // A maximum above zero means the chips are wider than the strip; otherwise there is nothing to
    // scroll and the checks on the bar's value mean nothing.
    ASSERT_TRUE(eventually([&] { return bar->maximum() > 0; })) << "the chips fit";
    TagChipButton* over = header->chips()[1];
    // The pointer is put on a chip, not on bare strip, so the wheel event reaches a child first
    // and still has to scroll the strip. The pointer's move arrives as an event, hence the wait.
    QCursor::setPos(over->mapToGlobal(over->rect().center()));
    ASSERT_TRUE(eventually([&] { return over->underMouse(); }));

    // Button 5 turns the wheel down, 4 up, as a mouse does.
    ASSERT_TRUE(xdotool({"click", "5"}));
    EXPECT_TRUE(eventually([&] { return bar->value() > 0; })) << "the wheel leaves the strip";
    // Far more turns than it should take is harmless, as the bar's value stops at its maximum.
    ASSERT_TRUE(xdotool({"click", "--repeat", "100", "--delay", "5", "5"}));
    EXPECT_TRUE(eventually([&] { return bar->value() == bar->maximum(); }));
    TagChipButton* last = header->chips().back();
    // The chip's rectangle is mapped into viewport coordinates, which take the scrolling into
    // account, and must lie there completely; a chip cut off at the edge fails.
    EXPECT_TRUE(header->viewport()->rect().contains(
        QRect(last->mapTo(header->viewport(), QPoint(0, 0)), last->size())))
        << "the last chip stays out of reach";
    ASSERT_TRUE(xdotool({"click", "4"}));
    EXPECT_TRUE(eventually([&] { return bar->value() < bar->maximum(); }));
}

// Scrolled away by the wheel, the strip shows its first chip at its inset again when the focus
// comes back to it, and a chip the arrow keys reach stands no closer to the end than unscrolled.
TEST_F(MainWindowKeys, ChipsTheKeyboardReachesKeepTheStripsInset) {
    if (!hasXdotool())
        GTEST_SKIP() << "needs xdotool";
    ListHeader* header = showLongTagStrip();
    QScrollBar* bar = header->horizontalScrollBar();
    ASSERT_TRUE(eventually([&] { return bar->maximum() > 0; })) << "the chips fit";
    QWidget* viewport = header->viewport();
    TagChipButton* first = header->chips().front();
    TagChipButton* last = header->chips().back();
    // Measured in the viewport, so it turns negative once the chip's left edge is scrolled out of
    // view.
    auto leftOf = [&](QWidget* chip) { return chip->mapTo(viewport, QPoint(0, 0)).x(); };
    // The space between the chip and the viewport's right edge: in a viewport 400 wide, a chip 80
    // wide at 300 leaves 20. It is negative when the chip is cut off.
    auto rightGap = [&](QWidget* chip) {
        return viewport->width() - (leftOf(chip) + chip->width());
    };
    // Taken before anything scrolls, as the measure for both later returns to All.
    const int inset = leftOf(first);

    // The wheel turned to the end shows where the last chip stands; turned back a little, the
    // first chip is out of view.
    QCursor::setPos(viewport->mapToGlobal(viewport->rect().center()));
    ASSERT_TRUE(eventually([&] { return header->underMouse(); }));
    ASSERT_TRUE(xdotool({"click", "--repeat", "100", "--delay", "5", "5"}));
    ASSERT_TRUE(eventually([&] { return bar->value() == bar->maximum(); }));
    // Taken with the strip scrolled fully to its end, as the measure for reaching the last chip
    // with the arrow keys.
    const int endGap = rightGap(last);
    ASSERT_TRUE(xdotool({"click", "--repeat", "3", "--delay", "5", "4"}));
    ASSERT_TRUE(eventually([&] { return bar->value() < bar->maximum(); }));
    // Makes sure that All is out of view before Tab returns to it; were it still in place, the
    // inset check would pass without any scrolling.
    ASSERT_LT(leftOf(first), 0);

    // Tab comes back to the chosen chip, All.
    pressKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return window->searchField()->hasFocus(); }));
    // The limit ends the walk if Tab never reaches the chip; the wait after it then reports the
    // failure.
    for (int press = 0; press < 30 && !first->hasFocus(); ++press)
        pressKey(Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return first->hasFocus(); }));
    EXPECT_EQ(leftOf(first), inset) << "All reached with Tab";

    // The arrow keys walk to the last chip and back.
    for (int press = 0; press < 40 && !last->hasFocus(); ++press)
        pressKey(Qt::Key_Right);
    // From All at index 0 to the last chip at index 30 takes 30 presses, so the limit of 40 leaves
    // ten to spare in either direction.
    ASSERT_TRUE(eventually([&] { return last->hasFocus(); }));
    EXPECT_EQ(rightGap(last), endGap) << "the last chip reached with the arrow keys";
    for (int press = 0; press < 40 && !first->hasFocus(); ++press)
        pressKey(Qt::Key_Left);
    ASSERT_TRUE(eventually([&] { return first->hasFocus(); }));
    EXPECT_EQ(leftOf(first), inset) << "All reached with the arrow keys";
}

TEST_F(MainWindowKeys, TheNewProjectSheetTakesReturnAndEscapeAndStartsEmpty) {
    QTest::mouseClick(shown().sidebar()->newProjectButton(), Qt::LeftButton);
    // The model's flag is set by the time the click returns, while the sheet itself may come later
    // and is waited for.
    ASSERT_TRUE(model->sheets().showingNewProject());
    ASSERT_TRUE(eventually([&] { return window->newProjectSheet() != nullptr; }));
    NameSheet* sheet = window->newProjectSheet();
    // An open sheet counts as lying over the detail pane at once, but joins typedInputSheets()
    // only when text has been typed into it.
    EXPECT_EQ(model->sheets().sheetsOverDetail().size(), 1u);
    // The button is enabled even while the field is empty, so a name is judged when it is
    // submitted.
    EXPECT_TRUE(sheet->actionButton()->isEnabled());
    ASSERT_TRUE(eventually([&] { return sheet->field()->hasFocus(); })) << "typing goes nowhere";

    QTest::keyClicks(sheet->field(), "list");
    EXPECT_EQ(model->sheets().typedInputSheets().size(), 1u);
    // This name is refused: the same sheet stays open with a message, and no project is made.
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(model->sheets().showingNewProject());
    ASSERT_EQ(window->newProjectSheet(), sheet);
    EXPECT_FALSE(sheet->failure().isEmpty());
    EXPECT_FALSE(projectExists("list"));

    sheet->field()->clear();
    // Emptying the field takes the sheet off the typed-input list again, although it is still
    // open.
    EXPECT_TRUE(model->sheets().typedInputSheets().empty());
    ASSERT_TRUE(eventually([&] { return sheet->field()->hasFocus(); }));
    QTest::keyClicks(sheet->field(), "my-app");
    pressKey(Qt::Key_Return);
    // Once the name is accepted, the flag is down, and the project exists and is selected, without
    // waiting. The sheet may go later, so the model's sheet lists are read only after it is gone.
    EXPECT_FALSE(model->sheets().showingNewProject());
    EXPECT_TRUE(projectExists("my-app"));
    EXPECT_TRUE(sidebarTexts().contains("my-app"));
    EXPECT_EQ(model->selection().selectedProject(), std::optional<std::string>("my-app"));
    ASSERT_TRUE(eventually([&] { return window->newProjectSheet() == nullptr; }));
    EXPECT_TRUE(model->sheets().sheetsOverDetail().empty());
    EXPECT_TRUE(model->sheets().typedInputSheets().empty());

    // Opened through the model this time, not the button: the window has to follow the flag. The
    // new sheet must not carry over the earlier text or message.
    model->sheets().setShowingNewProject(true);
    ASSERT_TRUE(eventually([&] {
        return window->newProjectSheet() && window->newProjectSheet()->field()->hasFocus();
    }));
    EXPECT_EQ(window->newProjectSheet()->field()->text(), "");
    EXPECT_TRUE(window->newProjectSheet()->failure().isEmpty());
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(model->sheets().showingNewProject());
}

TEST_F(MainWindowKeys, EscapeKeepsAProjectAndReturnInTheRenameSheetRenamesIt) {
    addSecret("my-app", "A");
    addSecret("my-app", "B");
    auto* sidebar = shown().sidebar();
    // The callback only records the name, so my-app is still there to be renamed after its
    // deletion has been confirmed. It holds this vector by reference, so the vector has to outlive
    // every call.
    std::vector<std::string> deleted;
    sidebar->setDeleteProject([&](const std::string& project) { deleted.push_back(project); });
    auto rowOf = [&](const std::string& project) {
        return sidebar->rows()->index(sidebar->rows()->rowOf(SidebarItem::project(project)));
    };
    // Separators are written as "-", so one that appears between the items would change the list
    // and fail the comparison.
    auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    };

    // "shared" has nothing but export items; here there are none yet, so no menu at all.
    EXPECT_EQ(sidebar->contextMenuFor(rowOf("shared")), nullptr);
    EXPECT_EQ(sidebar->contextMenuFor(sidebar->rows()->index(0)), nullptr); // the header
    QMenu* menu = sidebar->contextMenuFor(rowOf("my-app"));
    ASSERT_NE(menu, nullptr);
    // Also fixes the positions used below: index 0 is Rename and index 1 is Delete.
    EXPECT_EQ(texts(menu), (QStringList{"Rename\u2026", "Delete\u2026"}));

    menu->actions()[1]->trigger();
    // The test owns the menu it was given and deletes it after triggering the action; the question
    // is reached through the sidebar and outlives the menu.
    delete menu;
    QMessageBox* box = sidebar->deleteConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete my-app?");
    // Found by its role, so the button's text can be checked separately. Its count of 2 comes from
    // the secrets A and B.
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            remove = button;
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), "Delete my-app and its 2 secrets");
    // Escape cancels; nothing is deleted.
    ASSERT_TRUE(eventually([&] {
        // Any widget inside the question will do; what matters is that Escape goes to this window
        // and not to the main one.
        return QApplication::focusWidget() && QApplication::focusWidget()->window() == box;
    })) << "the question doesn't have the keyboard";
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(deleted.empty());
    // Waits until the first question is gone, so that the one read after confirmDelete() is the
    // new one.
    ASSERT_TRUE(eventually([&] { return sidebar->deleteConfirmation() == nullptr; }));

    sidebar->confirmDelete("my-app");
    for (QAbstractButton* button : sidebar->deleteConfirmation()->buttons())
        if (sidebar->deleteConfirmation()->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    // Holds one name, not two: the question cancelled with Escape added nothing, and the confirmed
    // one reported its project before click() returned.
    EXPECT_EQ(deleted, std::vector<std::string>{"my-app"});

    // Rename: the sheet starts with the name, covers the detail pane, and closes before the
    // model renames.
    menu = sidebar->contextMenuFor(rowOf("my-app"));
    menu->actions()[0]->trigger();
    delete menu;
    NameSheet* sheet = sidebar->renameSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Rename Project");
    EXPECT_EQ(sheet->actionButton()->text(), "Rename");
    EXPECT_EQ(sheet->field()->text(), "my-app");
    EXPECT_EQ(model->sheets().sheetsOverDetail().size(), 1u);
    // The sheet opens with the current name filled in, and that does not count as typed input.
    EXPECT_TRUE(model->sheets().typedInputSheets().empty());
    ASSERT_TRUE(eventually([&] { return sheet->field()->hasFocus(); }));
    // Selecting the old name lets the typing replace it; otherwise "web" would be added to
    // "my-app".
    sheet->field()->selectAll();
    QTest::keyClicks(sheet->field(), "web");
    pressKey(Qt::Key_Return);
    // The rename may finish after the key press returns, so the new name is awaited before the old
    // one is checked to be gone.
    ASSERT_TRUE(eventually([&] { return projectExists("web"); }));
    EXPECT_FALSE(projectExists("my-app"));
    ASSERT_TRUE(eventually([&] { return sidebar->renameSheet() == nullptr; }));
    EXPECT_TRUE(model->sheets().sheetsOverDetail().empty());
}

} // namespace
} // namespace orrindel::testing
