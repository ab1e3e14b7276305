// Journeys through the main window on the offscreen platform, over the in-memory store and the
// fake services; each checks what the window shows and what the model and store then hold.

#include "app/main/MainWindow.h"
#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"
#include "app/main/DetailColumn.h"
#include "app/main/ListHeader.h"
#include "app/main/ListTexts.h"
#include "app/main/NameSheet.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SecretList.h"
#include "app/main/SecretListModel.h"
#include "app/main/SidebarListModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/SyncWaitBar.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/EmptyState.h"
#include "kit/SidebarFooter.h"
#include "tests/app/support/ModelFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace orrindel {
namespace {

// Drives a MainWindow with keys, clicks, wheel turns and direct changes to the model, and compares
// its widgets with what the model, the store and the fake clipboard then hold. Tests that need
// secrets add them before the first window() call, which loads the model and shows the window;
// later calls return the same one. The sidebar and the list are read through their row models, so
// row numbers in the tests are positions there, headers included. No confirmations are attached
// here, so a request to delete is seen as the model's pending deletion and not as a dialog.
class MainWindowTest : public testing::ModelFixture {
  protected:
    MainWindowTest() { setupDoneBefore(); }
    MainWindow& window() {
        if (!window_) {
            window_ = std::make_unique<MainWindow>(loadedModel());
            window_->resize(1040, 680);
            window_->show();
        }
        return *window_;
    }
    QStringList sidebarTexts() {
        QStringList texts;
        // Section headers are rows too, so a text's place in the result is also its row number.
        auto* rows = window().sidebar()->rows();
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->index(row).data().toString();
        return texts;
    }
    QStringList listedNames() {
        QStringList names;
        // Reads the rows as the list has them, so the result follows the sort, the search and the
        // tag filter.
        for (const auto& summary : window().secretList()->rows()->summaries())
            names << QString::fromStdString(summary.name);
        return names;
    }
    void selectRows(std::initializer_list<int> rows) {
        auto* list = window().secretList()->list();
        // The rows are gathered into one selection and set in one step, so the model isn't told of
        // each row on its own.
        QItemSelection selection;
        for (int row : rows)
            selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
        list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    void typeSearch(const QString& text) {
        auto* field = window().searchField();
        field->setFocus();
        // Selects the old search so that the first key replaces it; otherwise a second call would
        // add to the text.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, EmptyStartShowsSharedAndNothingSelected) {
    // With nothing stored there is still "shared", and no "Tags" header as long as no secret has a
    // tag.
    EXPECT_EQ(sidebarTexts(), (QStringList{"Projects", "shared", "Recently Deleted"}));
    EXPECT_EQ(window().sidebar()->newProjectButton()->text(), "New Project");
    EXPECT_TRUE(window().sidebar()->newProjectButton()->isEnabled());
    EXPECT_EQ(window().secretList()->titleLabel()->text(), "shared");
    EXPECT_EQ(window().secretList()->subtitleLabel()->text(), "0 secrets");
    auto* empty = window().secretList()->emptyState();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->text(), "No Secrets");
    ASSERT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(empty->actionButton()->text(), "New Secret");
    EXPECT_TRUE(empty->actionButton()->isEnabled());
    EXPECT_EQ(window().detail()->placeholderTitle(), "No Secret Selected");
}

TEST_F(MainWindowTest, ProjectsShowBadgesAndTagsAppearWithTags) {
    addSecret("my-app", "API_KEY", {"prod"});
    addSecret("my-app", "DB_URL");
    addProject("empty");
    // "shared" stands first and "empty" comes before "my-app", although it was added later. One
    // tagged secret is enough to bring in the "Tags" header with its row.
    EXPECT_EQ(sidebarTexts(), (QStringList{"Projects", "shared", "empty", "my-app", "Tags", "prod",
                                           "Recently Deleted"}));
    auto* rows = window().sidebar()->rows();
    // Row 0 is the "Projects" header, so "shared", "empty" and "my-app" are rows 1 to 3. "my-app"
    // holds two secrets and "empty" none.
    EXPECT_EQ(rows->index(3).data(SidebarListModel::badgeRole).toInt(), 2);
    EXPECT_EQ(rows->index(2).data(SidebarListModel::badgeRole).toInt(), 0);
    EXPECT_EQ(rows->index(1).data(SidebarListModel::symbolRole).toString(), "person.2");
    EXPECT_EQ(rows->index(3).data(SidebarListModel::symbolRole).toString(), "folder");
}

TEST_F(MainWindowTest, ChoosingSidebarRowsNavigatesTheModel) {
    addSecret("my-app", "API_KEY", {"prod"});
    addSecret("other", "TOKEN", {"prod"});
    auto* list = window().sidebar()->list();
    list->setFocus();
    // The rows are the header, "shared", "my-app" and "other", so row 2 is "my-app" and one step
    // down reaches "other".
    list->setCurrentIndex(list->model()->index(2, 0));
    EXPECT_EQ(model->selection().selectedProject(), std::optional<std::string>("my-app"));
    EXPECT_EQ(window().secretList()->titleLabel()->text(), "my-app");
    EXPECT_EQ(listedNames(), QStringList{"API_KEY"});

    // The arrow keys walk the rows.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(model->selection().selectedProject(), std::optional<std::string>("other"));

    // Looked up and not counted, since the tag's row comes after the projects and another header.
    const int tagRow = window().sidebar()->rows()->rowOf(SidebarItem::tag("prod"));
    list->setCurrentIndex(list->model()->index(tagRow, 0));
    EXPECT_EQ(model->selection().selectedTag(), std::optional<std::string>("prod"));
    EXPECT_EQ(window().secretList()->titleLabel()->text(), "#prod");
    EXPECT_EQ(listedNames(), (QStringList{"API_KEY", "TOKEN"}));
    // A tag gathers secrets from several projects, here "my-app" and "other", so the rows name
    // theirs.
    EXPECT_TRUE(
        window().secretList()->rows()->index(0).data(SecretListModel::showsProjectRole).toBool());
}

TEST_F(MainWindowTest, SearchTitlesRowsAndHidesSort) {
    addSecret("my-app", "API_KEY");
    addSecret("other", "API_URL");
    addSecret("other", "TOKEN");
    window();
    model->selection().setSidebarSelection(SidebarItem::project("my-app"));
    EXPECT_TRUE(window().secretList()->sortButton()->isVisible());

    // Spaces alone are no search, so the list keeps its title.
    typeSearch("   ");
    EXPECT_NE(window().secretList()->titleLabel()->text(), "Search");

    // Lower case finds the upper-case names, and the search goes beyond the chosen "my-app":
    // API_URL is in "other". TOKEN doesn't match.
    typeSearch("api");
    EXPECT_EQ(model->selection().search(), "api");
    EXPECT_EQ(window().secretList()->titleLabel()->text(), "Search");
    EXPECT_EQ(listedNames(), (QStringList{"API_KEY", "API_URL"}));
    EXPECT_EQ(window().secretList()->subtitleLabel()->text(), "2 secrets");
    EXPECT_FALSE(window().secretList()->sortButton()->isVisible());
    EXPECT_TRUE(
        window().secretList()->rows()->index(1).data(SecretListModel::showsProjectRole).toBool());

    typeSearch("zzz");
    ASSERT_NE(window().secretList()->emptyState(), nullptr);
    // An empty search result offers no button, unlike an empty project with its "New Secret".
    EXPECT_EQ(window().secretList()->emptyState()->actionButton(), nullptr);
}

TEST_F(MainWindowTest, TwoSelectedRowsShowTheCountAndCopyTheirNames) {
    addSecret("shared", "A");
    addSecret("shared", "B");
    addSecret("shared", "C");
    window();
    selectRows({0, 1});
    EXPECT_EQ(model->selection().selectedSecretIDs(),
              (std::set<std::string>{"shared/A", "shared/B"}));
    EXPECT_EQ(window().detail()->placeholderTitle(), "2 Secrets Selected");

    QTest::keyClick(window().secretList()->list(), Qt::Key_C, Qt::ControlModifier);
    // The names are copied in list order with a line feed between them, and as ordinary text, not
    // concealed.
    EXPECT_EQ(clipboard->text(), std::optional<QString>("A\nB"));
    EXPECT_FALSE(clipboard->concealed());

    selectRows({2});
    // With a single secret selected, its pane takes the place of the placeholder, whose title is
    // then empty.
    EXPECT_EQ(window().detail()->placeholderTitle(), "");
    ASSERT_NE(window().detail()->pane(), nullptr);
    QTest::keyClick(window().secretList()->list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), std::optional<QString>("C"));
    EXPECT_EQ(model->editingArea().copiedNameID(), std::optional<std::string>("shared/C"));
    // The mark on the copied name goes away by itself. The fake scheduler moves the time on, so
    // the test doesn't wait.
    scheduler->advance(2);
    EXPECT_EQ(model->editingArea().copiedNameID(), std::nullopt);
}

TEST_F(MainWindowTest, DeleteKeyAsksToDeleteTheSelection) {
    addSecret("shared", "A");
    addSecret("shared", "B");
    window();
    selectRows({0, 1});
    QTest::keyClick(window().secretList()->list(), Qt::Key_Delete);
    // The key only leads to the question: both secrets are held as pending until that is answered.
    ASSERT_TRUE(model->deletionArea().pendingDelete());
    EXPECT_EQ(model->deletionArea().pendingDelete()->size(), 2u);
    EXPECT_EQ(memory->listProjects().size(), 1u);
}

TEST_F(MainWindowTest, PausedShowsTheSyncBarAndDisablesChanges) {
    window();
    EXPECT_FALSE(window().syncBar()->isVisible());
    // No events are run between this and the checks, so the bar and the buttons have to follow the
    // change directly.
    model->onboardingArea().setAwaitingSync(true);
    EXPECT_TRUE(window().syncBar()->isVisible());
    EXPECT_FALSE(window().sidebar()->newProjectButton()->isEnabled());
    EXPECT_FALSE(window().secretList()->sortButton()->isEnabled());
    // The empty state stays while paused, and its button is disabled, not removed.
    ASSERT_NE(window().secretList()->emptyState(), nullptr);
    EXPECT_FALSE(window().secretList()->emptyState()->actionButton()->isEnabled());
}

TEST_F(MainWindowTest, ASyncWaitBegunLaterShowsItsBarOnTop) {
    window();
    model->onboardingArea().setAwaitingSync(true);
    // Found by its type among the window's children, not through syncBar(), so this also tells
    // that the bar is part of the window.
    auto* bar = window().findChild<SyncWaitBar*>();
    ASSERT_NE(bar, nullptr);
    // The bar's place comes from the layout, which needs the events to run after the bar is shown.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().top(), 0);
    model->onboardingArea().setAwaitingSync(false);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(MainWindowTest, SortMenuStoresTheChoiceAndNamesItInTheTooltip) {
    addSecret("my-app", "A");
    window();
    model->selection().setSidebarSelection(SidebarItem::project("my-app"));
    auto* sort = window().secretList()->sortButton();
    // Nothing was chosen for this project yet, so this is the sort it starts with.
    EXPECT_EQ(sort->toolTip(), "Sorted by Name, A to Z");
    QMenu* menu = sort->menu();
    // The menu isn't opened here, so the signal that goes with opening is sent by hand before its
    // actions are read.
    emit menu->aboutToShow();
    QAction* added = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Date Added")
            added = action;
    ASSERT_NE(added, nullptr);
    added->trigger();
    // Choosing the date starts with the newest first, hence false for ascending, while the name
    // starts at A.
    EXPECT_EQ(model->library().sortOf("my-app"), (SecretSort{SecretSort::Key::added, false}));
    EXPECT_EQ(sort->toolTip(), "Sorted by Date Added, Newest First");
}

TEST_F(MainWindowTest, TagChipsNarrowTheProjectsList) {
    addSecret("my-app", "API_KEY", {"prod"});
    addSecret("my-app", "DB_URL", {"db", "prod"});
    addSecret("my-app", "LOCAL");
    addSecret("other", "PLAIN");
    window();
    model->selection().setSidebarSelection(SidebarItem::project("other"));
    // No secret in "other" has a tag, so there is nothing to narrow by and the strip is hidden.
    EXPECT_FALSE(window().secretList()->header()->isVisible());

    model->selection().setSidebarSelection(SidebarItem::project("my-app"));
    auto* header = window().secretList()->header();
    ASSERT_TRUE(header->isVisible());
    QStringList chips;
    for (auto* chip : header->chips())
        chips << chip->text() + (chip->selected() ? "*" : "");
    // "All" comes first, then the tags by name, each once although two secrets have "prod".
    EXPECT_EQ(chips, (QStringList{"All*", "db", "prod"}));

    QTest::mouseClick(header->chips()[2], Qt::LeftButton);
    EXPECT_EQ(model->selection().tagFilter(), std::optional<std::string>("prod"));
    // Chip 2 is "prod". Both secrets with that tag stay, also the one that has "db" as well, and
    // LOCAL drops out.
    EXPECT_EQ(listedNames(), (QStringList{"API_KEY", "DB_URL"}));
    EXPECT_TRUE(header->chips()[2]->selected());
    EXPECT_FALSE(header->chips()[0]->selected());

    // The chip of the active tag shows everything again; so does "All", from the keyboard.
    QTest::mouseClick(header->chips()[2], Qt::LeftButton);
    EXPECT_EQ(model->selection().tagFilter(), std::nullopt);
    // Chip 1 is "db" and chip 0 "All". Each gets the focus first, as it would from the Tab key.
    header->chips()[1]->setFocus();
    QTest::keyClick(header->chips()[1], Qt::Key_Space);
    EXPECT_EQ(model->selection().tagFilter(), std::optional<std::string>("db"));
    header->chips()[0]->setFocus();
    QTest::keyClick(header->chips()[0], Qt::Key_Space);
    EXPECT_EQ(model->selection().tagFilter(), std::nullopt);
    EXPECT_EQ(listedNames().size(), 3);

    // A filter that leaves nothing keeps the strip and says which tag.
    model->selection().setTagFilter("gone");
    EXPECT_TRUE(header->isVisible());
    ASSERT_NE(window().secretList()->emptyState(), nullptr);
    EXPECT_EQ(window().secretList()->emptyState()->titleLabel()->text(), "No Secrets Tagged gone");

    // Searching hides the strip.
    typeSearch("api");
    EXPECT_FALSE(header->isVisible());
}

TEST_F(MainWindowTest, RowMenuOffersCopyMoveAndDelete) {
    addSecret("shared", "A");
    addSecret("shared", "B");
    addProject("my-app");
    window();
    auto* list = window().secretList();
    std::vector<std::pair<std::vector<SecretSummary>, std::string>> moves;
    // Records what the menu asks for and moves nothing, so the same rows serve the rest of the
    // test.
    list->setMoveRequest([&](const std::vector<SecretSummary>& secrets, const std::string& to) {
        moves.emplace_back(secrets, to);
    });
    auto texts = [](QMenu* menu) {
        QStringList out;
        // Separators have no text and come out as a dash, so a comparison covers the groups as
        // well as the entries.
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    };

    // A row outside the selection: the menu is for that row alone.
    selectRows({0});
    // A is selected, but the menu is opened on row 1, which is B.
    QMenu* menu = list->contextMenuFor(list->rows()->index(1));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu),
              (QStringList{"Copy Name", "Copy Value", "Move to", "-", "Delete\u2026"}));
    QMenu* moveMenu = menu->actions()[2]->menu();
    ASSERT_NE(moveMenu, nullptr);
    // "shared" isn't offered, as the secret is already there.
    EXPECT_EQ(texts(moveMenu), QStringList{"my-app"});
    moveMenu->actions()[0]->trigger();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first.size(), 1u);
    EXPECT_EQ(moves[0].first[0].name, "B");
    EXPECT_EQ(moves[0].second, "my-app");
    menu->actions()[0]->trigger();
    EXPECT_EQ(clipboard->text(), std::optional<QString>("B"));
    // The caller owns the menu it gets, so each one is deleted before the next is made.
    delete menu;

    // A row of the selection: the menu is for the whole selection, in list order.
    selectRows({0, 1});
    menu = list->contextMenuFor(list->rows()->index(1));
    EXPECT_EQ(texts(menu), (QStringList{"Copy Names", "Move to", "-", "Delete\u2026"}));
    menu->actions()[0]->trigger();
    EXPECT_EQ(clipboard->text(), std::optional<QString>("A\nB"));
    // "Copy Value" is gone for two secrets, so "Delete" is now entry 3 and not 4.
    menu->actions()[3]->trigger();
    ASSERT_TRUE(model->deletionArea().pendingDelete());
    EXPECT_EQ(model->deletionArea().pendingDelete()->size(), 2u);
    delete menu;

    // An invalid index is a click beside the rows, which gives no menu.
    EXPECT_EQ(list->contextMenuFor(QModelIndex()), nullptr);

    // Unsaved edits block everything but copying a name... which they block too.
    model->selection().setDetailHasUnsavedChanges(true);
    menu = list->contextMenuFor(list->rows()->index(0));
    // A separator counts as an enabled action in Qt, so it is left out of the check.
    for (QAction* action : menu->actions())
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << action->text().toStdString();
    delete menu;
}

TEST_F(MainWindowTest, RowMenuOffersCopyValueOnlyForText) {
    addSecret("shared", "A");
    window();
    // A copy of the summary with its kind changed. The menu is built from it directly, so the
    // store needs no file.
    SecretSummary file = summary("shared/A");
    file.metadata.kind = SecretKind::file;
    QMenu* menu = SecretRowMenu::build(
        *model, {file}, {}, [](const auto&) {}, nullptr);
    ASSERT_EQ(menu->actions()[1]->text(), "Copy Value");
    // The entry stays in its place and is disabled, so the ones after it don't move up.
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    // Without a way to move, "Move to" is there but unavailable.
    EXPECT_FALSE(menu->actions()[2]->isEnabled());
    delete menu;
}

TEST_F(MainWindowTest, ProjectMenuWaitsWhilePausedOrDirty) {
    addSecret("my-app", "A");
    window();
    auto* sidebar = window().sidebar();
    sidebar->setExportItems([](QMenu& menu, const std::string& project) {
        menu.addAction(QString::fromStdString("Export " + project));
    });
    auto rowOf = [&](const std::string& project) {
        return sidebar->rows()->index(sidebar->rows()->rowOf(SidebarItem::project(project)));
    };
    QMenu* menu = sidebar->contextMenuFor(rowOf("shared"));
    ASSERT_NE(menu, nullptr);
    // "shared" gets the export entry alone; "my-app" below also has a separator and two entries
    // that change the project, at places 2 and 3.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Export shared");
    delete menu;

    menu = sidebar->contextMenuFor(rowOf("my-app"));
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_TRUE(menu->actions()[2]->isEnabled());
    delete menu;

    // Unsaved edits disable both of those entries but leave them in the menu.
    model->selection().setDetailHasUnsavedChanges(true);
    menu = sidebar->contextMenuFor(rowOf("my-app"));
    EXPECT_FALSE(menu->actions()[2]->isEnabled());
    EXPECT_FALSE(menu->actions()[3]->isEnabled());
    delete menu;
    model->selection().setDetailHasUnsavedChanges(false);

    // A rename sheet submitted while paused stays open with the waiting message.
    sidebar->rename("my-app");
    // The pause begins after the sheet is open, so the sheet has to refuse at the submit; the
    // disabled menu entry comes too late for it.
    model->onboardingArea().setAwaitingSync(true);
    NameSheet* sheet = sidebar->renameSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->submit();
    EXPECT_TRUE(sheet->failure().startsWith("This computer is waiting for your secrets"))
        << sheet->failure().toStdString();
    // It is the same sheet and not a new one, so what was typed in it is still there.
    EXPECT_EQ(sidebar->renameSheet(), sheet);
    menu = sidebar->contextMenuFor(rowOf("my-app"));
    EXPECT_FALSE(menu->actions()[2]->isEnabled());
    delete menu;
}

TEST_F(MainWindowTest, TheTagBarKeepsItsChipsWholeAfterEverySwitch) {
    // The projects have two, one, three and no tags, so a switch changes what the strip has to
    // hold.
    for (int i = 0; i < 14; ++i) {
        addSecret("billing", "KEY_" + std::to_string(i), {"prod", "staging"});
        addSecret("website", "TOKEN_" + std::to_string(i), {"deploy"});
    }
    addSecret("cli", "ONLY", {"local", "ci", "nightly"});
    addSecret("plain", "UNTAGGED");
    window();
    ListHeader* header = window().secretList()->header();
    // Returns to projects shown before, and passes "plain" midway, so the strip is also hidden
    // once and has to come back whole.
    const char* switches[] = {"billing", "website", "cli", "billing", "plain",
                              "website", "billing", "cli", "website", "billing"};
    for (const char* project : switches) {
        model->selection().setSidebarSelection(SidebarItem::project(project));
        // The checks below measure the laid-out chips, so the layout gets its events first.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        if (std::string(project) == "plain") {
            EXPECT_FALSE(header->isVisible());
            continue;
        }
        ASSERT_TRUE(header->isVisible()) << project;
        ASSERT_FALSE(header->chips().empty()) << project;
        for (TagChipButton* chip : header->chips()) {
            // A chip's own geometry is relative to its parent, so it is mapped into the header,
            // where it can be compared with the bar's height.
            const QRect inHeader(chip->mapTo(header, QPoint(0, 0)), chip->size());
            // Three ways a chip can be cut: the bar is too low for it, the chip is squeezed, or it
            // has its full height but sticks out above or below.
            EXPECT_GE(header->height(), chip->sizeHint().height()) << project;
            EXPECT_GE(chip->height(), chip->sizeHint().height())
                << project << " " << chip->text().toStdString();
            EXPECT_TRUE(inHeader.top() >= 0 && inHeader.bottom() <= header->rect().bottom())
                << project << ": " << chip->text().toStdString() << " is cut by the bar's height "
                << header->height();
        }
    }
}

TEST_F(MainWindowTest, AWheelOverTheTagStripScrollsItSideways) {
    std::vector<std::string> tags;
    // Thirty long tags on one secret make the strip wider than the list, which the check of the
    // scroll bar's maximum confirms before anything is turned.
    for (int i = 0; i < 30; ++i)
        tags.push_back("tag-number-" + std::to_string(i));
    addSecret("my-app", "API_KEY", tags);
    window();
    model->selection().setSidebarSelection(SidebarItem::project("my-app"));
    QApplication::processEvents();
    ListHeader* header = window().secretList()->header();
    ASSERT_TRUE(header->isVisible());
    QScrollBar* bar = header->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the chips fit: nothing to scroll";
    TagChipButton* last = header->chips().back();
    auto lastInView = [&] {
        // Mapped to the viewport and not to the strip's contents, so the result changes as the
        // strip scrolls. The whole chip has to be inside, not just a part.
        const QRect inViewport(last->mapTo(header->viewport(), QPoint(0, 0)), last->size());
        return header->viewport()->rect().contains(inViewport);
    };
    ASSERT_FALSE(lastInView());

    // Where the chip under the pointer passes a wheel on to.
    auto wheel = [&](QPoint angle) {
        QWidget* viewport = header->viewport();
        // The pixel delta is left at zero, so the turn is in the angle alone. Qt counts it in
        // eighths of a degree, and 120 is one notch of a common wheel.
        QWheelEvent event(QPointF(4, 4), viewport->mapToGlobal(QPointF(4, 4)), QPoint(), angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        QApplication::processEvents();
    };
    // A negative vertical angle is a turn towards the user, which scrolls down and here moves the
    // strip to its end.
    wheel(QPoint(0, -120));
    const int once = bar->value();
    EXPECT_GT(once, 0) << "a turn down does not scroll the strip";
    // Turns until the end is reached, at most 200 times, so a strip that stands still fails the
    // check below and doesn't hang the test.
    for (int turn = 0; turn < 200 && bar->value() < bar->maximum(); ++turn)
        wheel(QPoint(0, -120));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(lastInView()) << "the last chip stays out of reach";
    wheel(QPoint(0, 120));
    EXPECT_LT(bar->value(), bar->maximum()) << "a turn up does not scroll back";
    // A sideways wheel, as a touchpad gives, scrolls the same way.
    const int before = bar->value();
    // A positive angle goes back towards the start, sideways as well as upwards, so the value has
    // to fall.
    wheel(QPoint(120, 0));
    EXPECT_LT(bar->value(), before);
}

TEST(ListTextsTest, CountsAndDeleteActionUseTheSingularForOne) {
    // Zero takes the plural; only exactly one takes the singular, in the count and in the question
    // about a project alike.
    EXPECT_EQ(ListTexts::secretCount(0), "0 secrets");
    EXPECT_EQ(ListTexts::secretCount(1), "1 secret");
    EXPECT_EQ(ListTexts::secretCount(12), "12 secrets");
    EXPECT_EQ(ListTexts::deleteProjectAction("my-app", 1), "Delete my-app and its 1 secret");
    EXPECT_EQ(ListTexts::deleteProjectAction("my-app", 2), "Delete my-app and its 2 secrets");
}

TEST_F(MainWindowTest, SortByDescribesTheStoredKeyAndDirection) {
    using Key = SecretSort::Key;
    // A sort is its key and whether it ascends: with the name, true reads A to Z; with a date,
    // true puts the oldest first.
    struct Case {
        SecretSort sort;
        QString description;
    };
    // Manual order has one case, since its description names no direction.
    const Case cases[] = {
        {{Key::manual, true}, "Sorted by Manual Order"},
        {{Key::name, true}, "Sorted by Name, A to Z"},
        {{Key::name, false}, "Sorted by Name, Z to A"},
        {{Key::added, true}, "Sorted by Date Added, Oldest First"},
        {{Key::added, false}, "Sorted by Date Added, Newest First"},
        {{Key::modified, true}, "Sorted by Last Modified, Oldest First"},
        {{Key::modified, false}, "Sorted by Last Modified, Newest First"},
    };
    addSecret("my-app", "API_KEY");
    window();
    model->selection().setSidebarSelection(SidebarItem::project("my-app"));
    QToolButton* sort = window().secretList()->sortButton();
    for (const Case& c : cases) {
        model->editingArea().setSort(c.sort, "my-app");
        // Stops here if the sort didn't arrive, as the descriptions below would then be compared
        // for another sort.
        ASSERT_EQ(model->library().sortOf("my-app"), c.sort);
        EXPECT_EQ(sort->toolTip(), c.description);
        // A screen reader gets the description and not the tooltip, so the two are checked to say
        // the same.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(sort)->text(QAccessible::Description),
                  c.description);
    }
}

} // namespace
} // namespace orrindel
