// The main window as a screen reader meets it: every state on screen offers a
// name for each control and a label's own text as its name; text set and buttons pressed
// through the accessibility interface count as typing and clicking.

#include "app/common/AppIconPicker.h"
#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/editor/AddSecretSheet.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/SecretDetail.h"
#include "app/editor/TagField.h"
#include "app/main/DetailColumn.h"
#include "app/main/ListHeader.h"
#include "app/main/MainWindow.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SecretList.h"
#include "app/main/SecretListModel.h"
#include "app/main/SecretRowDelegate.h"
#include "app/main/SidebarListModel.h"
#include "app/main/TrashListModel.h"
#include "app/main/TrashValue.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/GetStartedSection.h"
#include "app/onboarding/views/SecretsPage.h"
#include "app/selection/SelectionModel.h"
#include "kit/AccentPicker.h"
#include "kit/AccentStore.h"
#include "kit/Chip.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/app/support/AccessibilityGaps.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>

namespace orrindel::testing {
namespace {

// What a screen reader does to a button: its one action, "Press" or "Toggle".
void actAccessibly(QWidget* control) {
    // The helper goes through Qt's accessibility layer, not the widget's own click(), so it
    // exercises the path a screen reader takes. An ASSERT that fails here returns from this helper
    // only; the calling test carries on to its own checks.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The first action offered is the one performed, so the control must list its main action
    // first.
    const QStringList names = actions->actionNames();
    ASSERT_FALSE(names.isEmpty());
    actions->doAction(names.front());
}

// Adds two helpers to the editor fixture: one sweeps a widget tree for accessibility gaps, the
// other gives a stored secret a new value behind the model's back and then reloads.
class AccessibleWindowTest : public EditorFixture {
  protected:
    // Pending events are run first, so the sweep sees the state after queued updates. Each gap is
    // a non-fatal failure marked with the state's description: one run reports the gaps of several
    // states instead of stopping at the first.
    void expectNoGaps(QWidget* root, const char* state) {
        QApplication::processEvents();
        for (const std::string& gap : accessibilityGaps(root))
            ADD_FAILURE() << state << ": " << gap;
    }
    // The secret must already be stored, because its current metadata is read through the optional
    // without a check. Passing that metadata back means only the value differs from the entry
    // being replaced.
    void addReplacedValue(const std::string& project, const std::string& name) {
        model->safe().saveSecret(
            {project, name, toBytes("newer"), memory->secret(project, name)->metadata});
        // The save went straight to the safe, so the model is told to read it again before the
        // test looks at the result.
        model->reload();
    }
};

// One window is walked through its states in order, each step starting from what the last one
// left. Steps that open something close it again before the next state is swept.
TEST_F(AccessibleWindowTest, EveryStateNamesItsControlsAndReadsItsLabelsAsShown) {
    addSecret("my-app", "API_KEY", {"prod", "staging"}, "the billing key");
    addSecret("my-app", "DB_URL");
    addSecret("shared", "DB_URL");
    expectNoGaps(&window(), "nothing selected");

    showProject("my-app");
    expectNoGaps(&window(), "a project's secrets");

    selectSecret("my-app/API_KEY");
    // The pane does not have to be there as soon as a secret is selected, so the test waits for it
    // before using the pointer.
    ASSERT_TRUE(waitFor([&] { return pane() != nullptr; }));
    expectNoGaps(&window(), "one secret shown");

    pane()->editButton()->click();
    expectNoGaps(&window(), "editing");
    pane()->replaceButton()->click();
    expectNoGaps(&window(), "replacing the value");
    // Leaves the edit without saving, so the change of selection below starts with no edit open.
    pane()->cancelButton()->click();

    auto* list = window().secretList()->list();
    // The project holds two secrets, so rows 0 and 1 select both of them. ClearAndSelect drops the
    // earlier single selection instead of adding to it.
    list->selectionModel()->select(
        QItemSelection(list->model()->index(0, 0), list->model()->index(1, 0)),
        QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitFor([&] { return window().detail()->placeholderEdit() != nullptr; }));
    expectNoGaps(&window(), "two secrets selected");

    model->selection().setSearch("DB");
    expectNoGaps(&window(), "searching");
    // The search is emptied again so that the states that follow are not narrowed by it.
    model->selection().setSearch("");

    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet is swept as a root of its own, first as text and then as file, because changing
    // the kind changes which controls it shows.
    expectNoGaps(sheet, "New Secret, text");
    sheet->fileKindButton()->click();
    expectNoGaps(sheet, "New Secret, file");
    sheet->reject();

    // One secret is deleted and another has its value replaced, so Recently Deleted has both kinds
    // of entry to show when it is swept.
    model->deletionArea().deleteSecret(summary("my-app/DB_URL"));
    addReplacedValue("my-app", "API_KEY");
    model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    ASSERT_TRUE(waitFor([&] { return window().recentlyDeleted() != nullptr; }));
    expectNoGaps(&window(), "Recently Deleted");
    RecentlyDeletedView* trash = window().recentlyDeleted();
    // Rows are selected by the id of their entry, not by position. With two entries the first will
    // do, since the sweep only needs some item shown.
    trash->select(model->deletionArea().trashRows()[0].id);
    expectNoGaps(&window(), "Recently Deleted, an item selected");

    trash->requestEmpty();
    ASSERT_TRUE(
        waitFor([&] { return trash->confirmation() && trash->confirmation()->isVisible(); }));
    // The confirmation is swept from its own root, then rejected, so nothing is emptied.
    expectNoGaps(trash->confirmation(), "the Empty confirmation");
    trash->confirmation()->reject();
}

// The editor's Project picker says what it chooses, and its value says the project: named after
// its value, a screen reader would hear "webshop, webshop".
TEST_F(AccessibleWindowTest, TheProjectPickerIsNamedProjectAndItsValueIsTheProject) {
    addSecret("webshop", "API_KEY");
    addSecret("shared", "DB_URL");
    showProject("webshop");
    selectSecret("webshop/API_KEY");
    ASSERT_TRUE(waitFor([&] { return pane() != nullptr; }));
    // The picker is read through its accessible interface alone: role, name and value are three
    // separate answers, and the name must stay "Project" whichever project is chosen.
    QComboBox* picker = pane()->projectPicker();
    ASSERT_TRUE(picker);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Project"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("webshop"));
    // Its menu is still its child, and its action still opens it.
    ASSERT_EQ(accessible->childCount(), 1);
    ASSERT_TRUE(accessible->child(0));
    // The interface must hand back the combo box's real popup view, not a substitute object, so
    // that a reader can go on from the picker into its choices.
    EXPECT_EQ(accessible->child(0)->object(), picker->view());
    ASSERT_TRUE(accessible->actionInterface());
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
}

// The handles between the window's three columns are separators named for what they resize, not
// nodes of no role and no name.
TEST_F(AccessibleWindowTest, TheColumnHandlesAreNamedSeparators) {
    auto* split = window().findChild<QSplitter*>();
    ASSERT_TRUE(split);
    ASSERT_EQ(split->count(), 3);
    const QString names[] = {QStringLiteral("Sidebar width"), QStringLiteral("List column width")};
    // QSplitter's handle 0 lies before the first column and is never shown, so counting starts at
    // 1. Handle i sits between columns i - 1 and i: with three columns, handles 1 and 2 are
    // checked against names[0] and names[1].
    for (int i = 1; i < split->count(); ++i) {
        QAccessibleInterface* handle = QAccessible::queryAccessibleInterface(split->handle(i));
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->role(), QAccessible::Separator) << "handle " << i;
        EXPECT_EQ(handle->text(QAccessible::Name), names[i - 1]);
    }
}

TEST_F(AccessibleWindowTest, LabelsReadTheirTextAndRowsReadWhatTheyShow) {
    // The same name is also stored in the shared project below, which is what puts "Overrides
    // shared" into this row's description.
    addSecret("my-app", "API_KEY", {"prod", "staging"}, "the billing key");
    addSecret("shared", "API_KEY");
    showProject("my-app");
    SecretList* secrets = window().secretList();
    EXPECT_EQ(accessibleName(secrets->titleLabel()), "my-app");
    EXPECT_EQ(accessibleName(secrets->subtitleLabel()), "1 secret");
    EXPECT_EQ(secrets->rows()->index(0).data(Qt::AccessibleTextRole).toString(), "API_KEY");
    // The whole description is compared, so its order counts as well: kind, override, note, then
    // tags.
    EXPECT_EQ(secrets->rows()->index(0).data(Qt::AccessibleDescriptionRole).toString(),
              "Text, Overrides shared, the billing key, tags: prod, staging");

    // A replaced and then a deleted entry of one name: each row's name says which it is.
    addReplacedValue("my-app", "API_KEY");
    // The replacement has to come before the deletion: addReplacedValue reads the stored secret's
    // metadata, and after the deletion there would be none to read. Together they leave two
    // entries with the same name and project.
    model->deletionArea().deleteSecret(summary("my-app/API_KEY"));
    model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    ASSERT_TRUE(waitFor([&] { return window().recentlyDeleted() != nullptr; }));
    RecentlyDeletedView* trash = window().recentlyDeleted();
    EXPECT_EQ(accessibleName(trash->titleLabel()), "Recently Deleted");
    EXPECT_EQ(accessibleName(trash->subtitleLabel()), "2 items");
    QStringList spoken;
    for (int row = 0; row < trash->rows()->rowCount(); ++row) {
        const QModelIndex index = trash->rows()->index(row);
        // What is displayed is the same for both rows, so only the accessible text can tell them
        // apart.
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), "API_KEY");
        spoken << index.data(Qt::AccessibleTextRole).toString();
    }
    // Sorting makes the check independent of the order of the rows. Both texts begin "API_KEY,
    // my-app, ", so "Deleted" lands at 0 and "Replaced" at 1.
    spoken.sort();
    ASSERT_EQ(spoken.size(), 2);
    // Only the beginning is compared; whatever follows the word is left open.
    EXPECT_TRUE(spoken[0].startsWith("API_KEY, my-app, Deleted ")) << spoken[0].toStdString();
    EXPECT_TRUE(spoken[1].startsWith("API_KEY, my-app, Replaced ")) << spoken[1].toStdString();
}

// What a screen reader does to select a row: the list's own selection, or the row's action.
enum class SelectBy { listSelection, rowAction };

// Ends with the given row as the only one selected, by either of the two ways. The row must not be
// selected beforehand when the row's action is used, because that action toggles and would switch
// it off.
void selectAccessibly(QAbstractItemView* list, int row, SelectBy how) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(accessible, nullptr);
    QAccessibleTableInterface* table = accessible->tableInterface();
    ASSERT_NE(table, nullptr);
    if (how == SelectBy::listSelection) {
        // The old rows are unselected first, so the new one does not join them in a list that
        // allows several. The loop runs over a returned list of rows, not over the live selection,
        // so unselecting does not disturb it.
        for (int selected : table->selectedRows())
            table->unselectRow(selected);
        table->selectRow(row);
        return;
    }
    for (int selected : table->selectedRows())
        if (selected != row)
            table->unselectRow(selected);
    // The lists here have one column, so the cell at column 0 stands for the whole row.
    QAccessibleInterface* cell = table->cellAt(row, 0);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->actionInterface(), nullptr);
    cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// Starts from the accessibility side and checks the far end: the selection model, the list's title
// and the secret in the editor must all follow. Both ways of selecting run in the same window.
TEST_F(AccessibleWindowTest, ARowSelectedThroughTheAccessibilityInterfaceIsTheOneShown) {
    addSecret("my-app", "API_KEY");
    addSecret("my-app", "DB_URL");
    addSecret("web", "TOKEN");
    for (SelectBy how : {SelectBy::listSelection, SelectBy::rowAction}) {
        SCOPED_TRACE(how == SelectBy::listSelection ? "the list's selection" : "the row's action");
        // Each round starts from my-app again, so "web" is not selected yet and its toggle
        // switches it on.
        showProject("my-app");
        QListView* sidebar = window().sidebar()->list();
        const auto* sidebarRows = static_cast<const SidebarListModel*>(sidebar->model());
        selectAccessibly(sidebar, sidebarRows->rowOf(SidebarItem::project("web")), how);
        // The selection model is waited for, not the list widget: a highlighted row whose project
        // is not shown would fail here.
        ASSERT_TRUE(waitFor([&] {
            return model->selection().sidebarSelection() ==
                   std::optional(SidebarItem::project("web"));
        }));
        EXPECT_EQ(window().secretList()->titleLabel()->text(), "web");

        // Going back to my-app is a check in itself, and it also brings DB_URL into the secrets
        // list for the next step.
        selectAccessibly(sidebar, sidebarRows->rowOf(SidebarItem::project("my-app")), how);
        ASSERT_TRUE(waitFor([&] {
            return model->selection().sidebarSelection() ==
                   std::optional(SidebarItem::project("my-app"));
        }));
        auto* secrets = window().secretList()->list();
        // API_KEY is selected first, so there is an old selection to replace and DB_URL is still
        // unselected when its row is toggled.
        selectSecret("my-app/API_KEY");
        selectAccessibly(secrets, window().secretList()->rows()->rowOf("my-app/DB_URL"), how);
        ASSERT_TRUE(waitFor([&] {
            // The whole set is compared, so API_KEY staying selected beside DB_URL would fail.
            return model->selection().selectedSecretIDs() == std::set<std::string>{"my-app/DB_URL"};
        }));
        // The pane may still be showing API_KEY, so a non-null pane is not enough; the wait also
        // asks for the new secret's name.
        ASSERT_TRUE(waitFor([&] { return pane() != nullptr && pane()->draft().name == "DB_URL"; }));
    }
}

TEST_F(AccessibleWindowTest, TheSortMenuIsInTheTreeWhileItIsOpen) {
    addSecret("my-app", "API_KEY");
    showProject("my-app");
    QToolButton* sort = window().secretList()->sortButton();
    ASSERT_TRUE(waitFor([&] { return sort->isVisible(); }));
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(sort);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), "Sort By");
    EXPECT_EQ(button->childCount(), 0) << "a closed menu is no part of the tree";

    QMenu* menu = sort->menu();
    // popup() returns at once, where exec() would block until the menu closes, so the tree can be
    // examined while the menu is open. The point is the button's lower left corner.
    menu->popup(sort->mapToGlobal(QPoint(0, sort->height())));
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    ASSERT_EQ(button->childCount(), 1);
    QAccessibleInterface* open = button->child(0);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->role(), QAccessible::PopupMenu);
    // child() and indexOfChild() have to agree, since a reader may move from parent to child and
    // back again.
    EXPECT_EQ(button->indexOfChild(open), 0);
    QStringList items;
    for (int i = 0; i < open->childCount(); ++i)
        items << open->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(items.contains("Name")) << items.join(" | ").toStdString();
    // The state says the same as the child does: the button counts as expanded while its menu is
    // showing.
    EXPECT_TRUE(button->state().expanded);

    menu->hide();
    ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }));
    EXPECT_EQ(button->childCount(), 0);
}

// The same steps run on both lists. Each menu must appear as one extra child after the rows while
// it is open and be gone once it closes, leaving the row numbering as it was.
TEST_F(AccessibleWindowTest, ARowMenuIsInItsListsTreeWhileItIsOpen) {
    addSecret("my-app", "API_KEY");
    addSecret("my-app", "DB_URL");
    showProject("my-app");
    selectSecret("my-app/API_KEY");
    struct Case {
        const char* list;
        QListView* view;
        QString row;
        QString item;
    };
    const Case cases[] = {
        {"secrets", window().secretList()->list(), "API_KEY", "Copy Name"},
        {"sidebar", window().sidebar()->list(), "my-app", "Rename\u2026"},
    };
    for (const Case& c : cases) {
        QListView* view = c.view;
        // Finds the first row whose displayed text is exactly the wanted one, so the case does not
        // depend on where the row stands.
        const QModelIndexList rows = view->model()->match(
            view->model()->index(0, 0), Qt::DisplayRole, c.row, 1, Qt::MatchExactly);
        ASSERT_FALSE(rows.isEmpty()) << c.list;
        // The request below is sent as from the keyboard and carries the same point (1, 1) for
        // both lists, so the row that is meant has to be made current first.
        view->setCurrentIndex(rows.front());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(list, nullptr);
        // Taken while the menu is closed, as the baseline for the rest. With two secret rows count
        // is 2: the open menu is then child 2 of 3, and closing it brings the count back to 2.
        const int count = list->childCount();
        ASSERT_EQ(count, view->model()->rowCount()) << c.list << ": a closed menu in the tree";

        // As the Menu key asks for it.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                  view->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(view, &request);
        // A QPointer becomes null if the menu is deleted on closing, so the wait after close()
        // holds for a menu that is hidden and for one that is destroyed.
        QPointer<QMenu> menu;
        ASSERT_TRUE(waitFor([&] {
            // Only the view's direct children are searched, and only a visible one is taken, so a
            // hidden menu kept by the view is not mistaken for the one just opened.
            for (QMenu* each : view->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
                if (each->isVisible())
                    menu = each;
            return menu != nullptr;
        })) << c.list;
        ASSERT_EQ(list->childCount(), count + 1) << c.list;
        QAccessibleInterface* open = list->child(count);
        ASSERT_NE(open, nullptr) << c.list;
        EXPECT_EQ(open->object(), menu.data());
        EXPECT_EQ(open->role(), QAccessible::PopupMenu);
        EXPECT_EQ(list->indexOfChild(open), count);
        QStringList items;
        for (int i = 0; i < open->childCount(); ++i)
            items << open->child(i)->text(QAccessible::Name);
        EXPECT_TRUE(items.contains(c.item)) << c.list << ": " << items.join(" | ").toStdString();

        menu->close();
        ASSERT_TRUE(waitFor([&] { return !menu || !menu->isVisible(); }));
        EXPECT_EQ(list->childCount(), count) << c.list;
    }
}

TEST_F(AccessibleWindowTest, EachHideButtonSaysWhatItHides) {
    // Get Started shows beside a revealed value: both offer a button that reads "Hide".
    settings->setText("onboardingState", "skipped");
    addSecret("my-app", "API_KEY");
    showProject("my-app");
    selectSecret("my-app/API_KEY");
    ASSERT_TRUE(waitFor([&] { return pane() != nullptr; }));
    ASSERT_TRUE(window().getStarted()->isVisible());
    // The answer is set before the click, because revealing asks the authenticator.
    authenticator->answer = true;
    pane()->revealButton()->click();
    ASSERT_TRUE(waitFor([&] { return pane()->isRevealed(); }));

    // Gathers every visible button whose accessible name begins with "Hide". The exact list is
    // compared after sorting, so a bare "Hide", a missing button or an extra one fails, while the
    // order of the widgets does not matter.
    QStringList hides;
    for (auto* button : window().findChildren<QAbstractButton*>())
        if (button->isVisible() && accessibleName(button).startsWith("Hide"))
            hides << accessibleName(button);
    hides.sort();
    EXPECT_EQ(hides, (QStringList{"Hide Get Started", "Hide Value"}));
    // The distinction is made for the reader only: the button's text on screen stays the short
    // word.
    EXPECT_EQ(window().getStarted()->hideButton()->text(), "Hide");
}

// What a screen reader hears of a control besides its name: nothing that only says the name
// again (a prompt or a tooltip that repeats it), but what a prompt or a tooltip adds.
class DescribedControls;

// One case of the parameterized test. The control is given as a function because the cases are
// built before any fixture exists; the test calls it with its own fixture.
struct Described {
    const char* name;
    // Brings the control on screen and gives it.
    std::function<QWidget*(DescribedControls&)> control;
    QString accessibleName;
    QString description;
};

// GoogleTest finds this by argument lookup and prints the case's name when it reports a parameter,
// instead of the object's raw bytes.
void PrintTo(const Described& d, std::ostream* out) {
    *out << d.name;
}

// The using-declarations put the inherited helpers in the public part, since the functions in the
// cases are not members and could not reach protected ones.
class DescribedControls : public AccessibleWindowTest,
                          public ::testing::WithParamInterface<Described> {
  public:
    using AccessibleWindowTest::pane;
    using AccessibleWindowTest::waitFor;
    using AccessibleWindowTest::window;

    // Uses EXPECT because ASSERT can only be used in a function that returns void.
    SecretDetail* apiKey() {
        addSecret("my-app", "API_KEY");
        showProject("my-app");
        selectSecret("my-app/API_KEY");
        EXPECT_TRUE(waitFor([&] { return pane() != nullptr; }));
        return pane();
    }
    // Shows a widget that stands on its own, outside the main window.
    QWidget* alone(QWidget* widget) {
        // The fixture takes ownership, so the widget must have no other owner. It lives until the
        // fixture goes or another widget takes its place.
        held_.reset(widget);
        widget->show();
        QApplication::processEvents();
        return widget;
    }

    // Declared before held_, so it is destroyed after the widget that was built from it: members
    // go in reverse order.
    std::unique_ptr<kit::AccentStore> accents;

  private:
    std::unique_ptr<QWidget> held_;
};

// An empty expected description is a real check: it fails if a tooltip or prompt is repeated to
// the reader.
TEST_P(DescribedControls, SayOnlyWhatTheNameDoesNot) {
    QWidget* control = GetParam().control(*this);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), GetParam().accessibleName);
    EXPECT_EQ(accessible->text(QAccessible::Description), GetParam().description);
}

// The prefix is empty, so a test's full name starts with the fixture and ends with the case's
// name. GoogleTest needs those names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    , DescribedControls,
    ::testing::Values(
        Described{"SearchField",
                  [](DescribedControls& t) -> QWidget* { return t.window().searchField(); },
                  "Search All Projects", ""},
        Described{"SearchIcon",
                  [](DescribedControls& t) -> QWidget* {
                      QLineEdit* field = t.window().searchField();
                      // The icon has no accessor here, so it is picked by place: the visible tool
                      // button whose centre lies in the left half of the field. In a field 200
                      // wide, a centre at 12 is taken and one at 188 is passed over.
                      for (auto* icon : field->findChildren<QToolButton*>())
                          if (icon->isVisible() &&
                              icon->geometry().center().x() < field->width() / 2)
                              return icon;
                      // With no match the test stops at its null check.
                      return nullptr;
                  },
                  "Search", ""},
        Described{"Reveal",
                  [](DescribedControls& t) -> QWidget* { return t.apiKey()->revealButton(); },
                  "Reveal", ""},
        Described{"HideValue",
                  [](DescribedControls& t) -> QWidget* {
                      SecretDetail* detail = t.apiKey();
                      t.authenticator->answer = true;
                      detail->revealButton()->click();
                      EXPECT_TRUE(t.waitFor([&] { return detail->isRevealed(); }));
                      // The same button as in the case before, now with the value revealed: its
                      // name follows the state.
                      return detail->revealButton();
                  },
                  "Hide Value", ""},
        // Off while the value is being changed: why is worth hearing.
        Described{"RevealWhileTheValueChanges",
                  [](DescribedControls& t) -> QWidget* {
                      SecretDetail* detail = t.apiKey();
                      t.authenticator->answer = true;
                      // The order matters: editing is opened, the value is revealed so that its
                      // in-place editor appears, and only then is text typed, which makes the
                      // value differ and turns the button off.
                      detail->editButton()->click();
                      detail->revealButton()->click();
                      EXPECT_TRUE(t.waitFor([&] { return detail->inPlaceEditor()->isVisible(); }));
                      QTest::keyClicks(detail->inPlaceEditor(), "edited ");
                      return detail->revealButton();
                  },
                  "Hide Value", "Save or cancel your changes to the value first"},
        Described{"RevealInRecentlyDeleted",
                  [](DescribedControls& t) -> QWidget* {
                      t.addSecret("my-app", "API_KEY");
                      // Called only for its effect: nothing before this in the case opens the
                      // window, and the model is used on the next line.
                      t.window();
                      t.model->deletionArea().deleteSecret(t.summary("my-app/API_KEY"));
                      t.model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
                      EXPECT_TRUE(t.waitFor([&] { return t.window().recentlyDeleted(); }));
                      t.window().recentlyDeleted()->select(
                          t.model->deletionArea().trashRows()[0].id);
                      QWidget* item = t.window().detail()->trashItem();
                      // A missing item or value gives null all the way down, so the test fails at
                      // its check instead of crashing here.
                      auto* value = item ? item->findChild<TrashValue*>() : nullptr;
                      return value ? value->revealButton() : nullptr;
                  },
                  "Reveal", ""},
        Described{"HideGetStarted",
                  [](DescribedControls& t) -> QWidget* {
                      // Stored before the window is first asked for in this case, so the setting
                      // is in place when Get Started is looked up.
                      t.settings->setText("onboardingState", "skipped");
                      return t.window().getStarted()->hideButton();
                  },
                  "Hide Get Started", ""},
        // Its prompt says how the field is used, which its name does not.
        Described{"Tags",
                  [](DescribedControls& t) -> QWidget* {
                      SecretDetail* detail = t.apiKey();
                      detail->editButton()->click();
                      return detail->tagField()->inputField();
                  },
                  "Tags", "Add tag…"},
        Described{"AnAccent",
                  [](DescribedControls& t) -> QWidget* {
                      t.accents = std::make_unique<kit::AccentStore>(t.settings->settings());
                      auto* picker = new kit::AccentPicker(*t.accents, kit::Accent::presets());
                      t.alone(picker);
                      // The second of the presets; the icon case below expects the same word from
                      // the first cell of a different picker.
                      return picker->swatches()[1];
                  },
                  "Starlight", ""},
        Described{"AnIcon",
                  [](DescribedControls& t) -> QWidget* {
                      auto* picker = new AppIconPicker(*t.settings);
                      t.alone(picker);
                      return picker->cells()[0];
                  },
                  "Starlight", ""},
        Described{"SetupProjectName",
                  [](DescribedControls& t) -> QWidget* {
                      // No window is opened in this case, so the model is loaded explicitly before
                      // it is used, and the kind of setup is chosen before the page is made.
                      t.loadedModel();
                      t.model->onboardingArea().chooseSetupKind(SetupKind::firstComputer);
                      auto* page = new SecretsPage(
                          OnboardingContext{.model = *t.model, .settings = *t.settings});
                      t.alone(page);
                      return page->nameField();
                  },
                  "Project name", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccessibleWindowTest, TheRowsCopyButtonOffersItsHelp) {
    addSecret("my-app", "API_KEY");
    showProject("my-app");
    selectSecret("my-app/API_KEY");
    auto* list = window().secretList()->list();
    // The row has no valid rectangle until the list is laid out, and the button's place is worked
    // out from that rectangle.
    ASSERT_TRUE(waitFor([&] { return list->visualRect(list->model()->index(0, 0)).isValid(); }));
    const QRect copy =
        SecretRowDelegate::copyButtonRect(list->visualRect(list->model()->index(0, 0)));
    // The button is an area of the row, not a widget that can be looked up, so the tooltip request
    // goes to the list's viewport. The event takes the point twice, in viewport and in screen
    // coordinates.
    QHelpEvent help(QEvent::ToolTip, copy.center(), list->viewport()->mapToGlobal(copy.center()));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "Copy name");
    // The tooltip belongs to the whole application, so it is hidden here or the next test could
    // find it still showing.
    QToolTip::hideText();
}

TEST_F(AccessibleWindowTest, ARowOffersCopyNameBesideItsOwnActions) {
    addSecret("my-app", "API_KEY");
    addSecret("my-app", "DB_URL");
    showProject("my-app");
    auto* list = window().secretList()->list();
    QAccessibleInterface* listed = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(listed, nullptr);
    const int row = window().secretList()->rows()->rowOf("my-app/DB_URL");
    // In this one-column list a row's number is also its child index, and the checks below hold
    // the item to that in both directions.
    QAccessibleInterface* item = listed->child(row);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name), "DB_URL");
    EXPECT_EQ(item->parent(), listed);
    EXPECT_EQ(listed->indexOfChild(item), row);
    ASSERT_NE(item->actionInterface(), nullptr);
    const QStringList names = item->actionInterface()->actionNames();
    // The added action must not push out those the row already had, since toggling is how a reader
    // selects it.
    EXPECT_TRUE(names.contains(QAccessibleActionInterface::toggleAction())) << "the row's own";
    EXPECT_TRUE(names.contains(QStringLiteral("Copy Name")));

    item->actionInterface()->doAction(QStringLiteral("Copy Name"));
    EXPECT_EQ(clipboard->text(), "DB_URL");
    EXPECT_FALSE(clipboard->concealed()) << "a name is not secret";
    // The model must record the copied name as well, so the action does more than put text on the
    // clipboard.
    EXPECT_EQ(model->editingArea().copiedNameID(), "my-app/DB_URL");
}

TEST_F(AccessibleWindowTest, TheEditorTakesANameAndTagsSetThroughTheAccessibilityInterface) {
    addSecret("my-app", "API_KEY");
    showProject("my-app");
    selectSecret("my-app/API_KEY");
    ASSERT_TRUE(waitFor([&] { return pane() != nullptr; }));
    pane()->editButton()->click();
    // The draft is read straight afterwards with no wait: text set this way must reach it at once,
    // as typing does.
    setTextAccessibly(pane()->nameField(), QStringLiteral("BILLING_KEY"));
    EXPECT_EQ(pane()->draft().name, "BILLING_KEY");
    setTextAccessibly(pane()->tagField()->findChild<QLineEdit*>(), QStringLiteral("prod"));
    // At this point "prod" is only text in the input, not yet a tag.
    EXPECT_EQ(pane()->tagField()->entry().input, "prod");
    // Done is pressed without confirming the tag first, so this also shows that text left in the
    // tag input is saved as a tag.
    pane()->doneButton()->click();
    // The secret was stored as API_KEY, so finding it under the new name shows that the rename has
    // reached the store.
    ASSERT_TRUE(waitFor([&] { return memory->secret("my-app", "BILLING_KEY").has_value(); }));
    EXPECT_EQ(memory->secret("my-app", "BILLING_KEY")->metadata.tags,
              (std::optional<std::vector<std::string>>{{"prod"}}));
}

TEST_F(AccessibleWindowTest, TheNewSecretKindFollowsItsAccessibleToggle) {
    showProject("shared");
    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    // Text and File are one choice: radio buttons, not check boxes.
    for (QAbstractButton* kind : {sheet->textKindButton(), sheet->fileKindButton()})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(kind)->role(), QAccessible::RadioButton);
    actAccessibly(sheet->fileKindButton());
    EXPECT_TRUE(sheet->fileKindButton()->isChecked());
    // The checked button alone would not prove much; the drop zone appearing shows that the sheet
    // itself followed the choice.
    EXPECT_TRUE(waitFor([&] { return sheet->dropZone()->isVisible(); }));
    actAccessibly(sheet->textKindButton());
    EXPECT_TRUE(waitFor([&] { return !sheet->dropZone()->isVisible(); }));
    sheet->reject();
}

TEST_F(AccessibleWindowTest, ATagChipFollowsItsAccessibleToggle) {
    addSecret("my-app", "API_KEY", {"prod"});
    addSecret("my-app", "DB_URL");
    showProject("my-app");
    ListHeader* header = window().secretList()->header();
    // One tag in use gives two chips: 0 stands for no filter and 1 for "prod".
    ASSERT_TRUE(waitFor([&] { return header->chips().size() == 2u; }));
    actAccessibly(header->chips()[1]);
    ASSERT_TRUE(waitFor(
        [&] { return model->selection().tagFilter() == std::optional<std::string>("prod"); }));
    EXPECT_TRUE(header->chips()[1]->isChecked());
    // The chips are exclusive, so choosing one must also uncheck the other.
    EXPECT_FALSE(header->chips()[0]->isChecked());
    actAccessibly(header->chips()[0]);
    ASSERT_TRUE(waitFor([&] { return !model->selection().tagFilter(); }));
    EXPECT_TRUE(header->chips()[0]->isChecked());
    // The chip already chosen stays chosen.
    actAccessibly(header->chips()[0]);
    // Nothing is expected to happen, so there is no condition to wait for. The short pause gives a
    // delayed uncheck or filter change time to show before the state is read.
    QTest::qWait(20);
    EXPECT_TRUE(header->chips()[0]->isChecked());
    EXPECT_FALSE(model->selection().tagFilter());
}

TEST_F(AccessibleWindowTest, RecentlyDeletedShowsTheSelectedItemWithItsNameInTheDetailColumn) {
    addSecret("my-app", "API_KEY");
    // Opens the window before the deletion, as no earlier step here does.
    window();
    model->deletionArea().deleteSecret(summary("my-app/API_KEY"));
    model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    ASSERT_TRUE(waitFor([&] { return window().recentlyDeleted() != nullptr; }));
    // With Recently Deleted open but nothing selected, the detail column shows a placeholder and
    // no item.
    EXPECT_EQ(window().detail()->placeholderTitle(), "Recently Deleted");
    EXPECT_EQ(window().detail()->trashItem(), nullptr);

    window().recentlyDeleted()->select(model->deletionArea().trashRows()[0].id);
    QWidget* item = window().detail()->trashItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(window().detail()->isAncestorOf(item));
    // The item takes the place of the placeholder, whose title reads as empty meanwhile.
    EXPECT_EQ(window().detail()->placeholderTitle(), "");
    QStringList texts;
    // Only visible labels are gathered, so a name held in a hidden label would not count as shown.
    for (auto* label : item->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    EXPECT_TRUE(texts.contains("API_KEY")) << texts.join(" | ").toStdString();
    auto* value = item->findChild<TrashValue*>();
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->isVisible());
    // The item as a whole carries the secret's name, besides the label that displays it.
    EXPECT_EQ(accessibleName(item), "API_KEY");

    window().recentlyDeleted()->list()->selectionModel()->clearSelection();
    ASSERT_TRUE(waitFor([&] { return window().detail()->trashItem() == nullptr; }));
    EXPECT_EQ(window().detail()->placeholderTitle(), "Recently Deleted");

    // Leaving Recently Deleted takes its item away.
    window().recentlyDeleted()->select(model->deletionArea().trashRows()[0].id);
    // The item is still selected when the sidebar moves on, so this checks that leaving the view
    // clears it without any deselecting.
    model->selection().setSidebarSelection(SidebarItem::project("shared"));
    ASSERT_TRUE(waitFor([&] { return window().recentlyDeleted() == nullptr; }));
    EXPECT_EQ(window().detail()->trashItem(), nullptr);
    EXPECT_EQ(window().detail()->placeholderTitle(), "No Secret Selected");
}

TEST_F(AccessibleWindowTest, NoSecretPlaceholdersKeepADisabledEdit) {
    addSecret("my-app", "API_KEY");
    addSecret("my-app", "DB_URL");
    showProject("my-app");
    // Two secrets are listed and none is selected, which is the first of the two placeholder
    // states checked.
    ASSERT_TRUE(waitFor([&] { return window().detail()->placeholderEdit() != nullptr; }));
    EXPECT_EQ(window().detail()->placeholderTitle(), "No Secret Selected");
    QPushButton* edit = window().detail()->placeholderEdit();
    EXPECT_EQ(edit->text(), "Edit");
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(edit->isVisible());

    auto* list = window().secretList()->list();
    list->selectionModel()->select(
        QItemSelection(list->model()->index(0, 0), list->model()->index(1, 0)),
        QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(
        waitFor([&] { return window().detail()->placeholderTitle() == "2 Secrets Selected"; }));
    // The button is asked for again rather than reusing the earlier pointer, which may no longer
    // be the one shown once the placeholder has changed.
    ASSERT_NE(window().detail()->placeholderEdit(), nullptr);
    EXPECT_FALSE(window().detail()->placeholderEdit()->isEnabled());
    EXPECT_TRUE(window().detail()->placeholderEdit()->isVisible());
}

} // namespace
} // namespace orrindel::testing
