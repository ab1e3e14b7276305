// The main window's confirmations and its undo of deletions, driven as a user would: keys, row
// menus and dialog buttons, with the fake clock for the banner's time.

#include "app/deleting/DeletionModel.h"
#include "app/editor/SecretDetail.h"
#include "app/loading/LibraryModel.h"
#include "app/main/DetailColumn.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SidebarListModel.h"
#include "app/main/UndoBanner.h"
#include "app/main/WindowUndo.h"
#include "app/moving/MovingModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "tests/app/main/MainWindowJourneys.h"
#include "tests/app/support/AccessibilityGaps.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <stdexcept>

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

// Drives a real main window over an in-memory store and checks three places after each step: what
// the dialogs and banner say, what the model still holds pending, and what the store contains. A
// test usually fills the store, opens the window, raises a question by key, menu or model call,
// and answers it by the button's text. Time passes only when the fake scheduler is advanced, so
// the banner's ten seconds are exact. Later additions to the store need a reload before the model
// knows them.
class WindowConfirmationsTest : public MainWindowJourney {
  protected:
    // Finds the row by its visible text and reads its badge; a row without a badge value counts as
    // 0. If the row is missing, the test is marked as failed and -1 is returned, which matches no
    // expected count.
    int recentlyDeletedBadge() {
        auto* rows = window().sidebar()->rows();
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->index(row).data().toString() == "Recently Deleted")
                return rows->index(row).data(SidebarListModel::badgeRole).toInt();
        ADD_FAILURE() << "no Recently Deleted row";
        return -1;
    }
    // Chooses "Move to" ▸ project in the row menu of the selection.
    void moveSelectionTo(const QString& project) {
        // The menu is asked for at the current row, or at the first row when none is current, as
        // after a selection made without a current index.
        auto* list = window().secretList();
        QMenu* menu = list->contextMenuFor(list->list()->currentIndex().isValid()
                                               ? list->list()->currentIndex()
                                               : list->rows()->index(0));
        ASSERT_NE(menu, nullptr);
        // Walks into the "Move to" submenu and triggers the entry with exactly this project's
        // name. A name that is not offered triggers nothing, so the caller's next check fails.
        for (QAction* action : menu->actions())
            if (action->menu() && action->text() == "Move to")
                for (QAction* target : action->menu()->actions())
                    if (target->text() == project)
                        target->trigger();
        // contextMenuFor() leaves the menu to the caller here, so it is deleted once the choice is
        // made.
        delete menu;
        settle();
    }
};

TEST_F(WindowConfirmationsTest, DeleteKeyAsksThenOffersUndoThatOutlivesTheBanner) {
    addSecret("shared", "API_KEY");
    addSecret("shared", "OTHER");
    // The first call opens the window, after the secrets are stored, so the list has its rows when
    // the next line selects one.
    window();
    selectRows({0});
    QTest::keyClick(window().secretList()->list(), Qt::Key_Delete);
    QMessageBox* box = dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete API_KEY?");
    EXPECT_EQ(box->informativeText(), "It stays in Recently Deleted until you remove it there.");
    EXPECT_EQ(buttonTexts(box), (QStringList{"Cancel", "Delete"}));
    EXPECT_EQ(accessibilityGaps(box), std::vector<std::string>{});
    answer(box, "Delete");

    EXPECT_EQ(storedNames("shared"), std::vector<std::string>{"OTHER"});
    UndoBanner* banner = window().undoBanner();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->messageLabel()->text(), "Deleted API_KEY.");
    EXPECT_EQ(banner->undoButton()->text(), "Undo");
    EXPECT_EQ(recentlyDeletedBadge(), 1);
    QUndoStack* undo = window().undo()->stack();
    EXPECT_EQ(undo->undoText(), "Delete API_KEY");

    // 9.5 and then 0.5 seconds bracket the limit: the banner is still there just before ten
    // seconds and gone at ten.
    scheduler->advance(9.5);
    EXPECT_TRUE(banner->isVisible());
    scheduler->advance(0.5);
    EXPECT_FALSE(banner->isVisible());
    ASSERT_TRUE(undo->canUndo()) << "Edit > Undo still offers the deletion";
    undo->undo();
    settle();
    EXPECT_EQ(storedNames("shared"), (std::vector<std::string>{"API_KEY", "OTHER"}));
    // The deletion was the only entry on the stack, so nothing is left to undo once it has been
    // taken back.
    EXPECT_FALSE(undo->canUndo());
    EXPECT_EQ(recentlyDeletedBadge(), 0);
}

// Nothing takes the focus to the banner, so it is told to a screen reader as it shows: each
// deletion once, by the banner's own sentence; the window following the model again, the banner
// hiding, another window opened over the same deletion and Undo tell nothing more.
TEST_F(WindowConfirmationsTest, EachDeletionTheBannerShowsIsAnnouncedOnce) {
    addSecret("shared", "API_KEY");
    addSecret("shared", "OTHER");
    window();
    selectRows({0});
    QTest::keyClick(window().secretList()->list(), Qt::Key_Delete);
    QMessageBox* box = dialog();
    ASSERT_NE(box, nullptr);
    answer(box, "Delete");
    ASSERT_TRUE(window().undoBanner()->isVisible());
    EXPECT_EQ(announcer->announcements, std::vector<std::string>{"Deleted API_KEY."});

    // Changes the model without deleting anything, so the window follows it again while the first
    // banner is still up. Five seconds stay within its ten.
    model->selection().setSelectedSecretIDs({"shared/OTHER"});
    scheduler->advance(5);
    settle();
    EXPECT_EQ(announcer->announcements, std::vector<std::string>{"Deleted API_KEY."});

    model->deletionArea().deleteSecret(summary("shared/OTHER"));
    settle();
    EXPECT_EQ(announcer->announcements,
              (std::vector<std::string>{"Deleted API_KEY.", "Deleted OTHER."}));
    {
        // A second window over the same model shows the banner for a deletion already told, and
        // must stay silent. It closes at the end of this block, before the clock moves on.
        MainWindow late(*model);
        late.show();
        settle();
        ASSERT_TRUE(late.undoBanner()->isVisible());
    }
    // Passes the second deletion's ten seconds, so the banner hides before Undo is used; neither
    // adds to the list of announcements.
    scheduler->advance(10);
    EXPECT_FALSE(window().undoBanner()->isVisible());
    window().undo()->stack()->undo();
    settle();
    EXPECT_EQ(announcer->announcements,
              (std::vector<std::string>{"Deleted API_KEY.", "Deleted OTHER."}));
}

// A secret that another program named against the variable rule is listed and deleted like any
// other; the banner's Undo and Edit ▸ Undo each put it back as it was.
TEST_F(WindowConfirmationsTest, AForeignNamedSecretComesBackWithEitherUndo) {
    // The hyphen is what breaks the variable rule. The label and the raw bytes are set too, so
    // that the comparison below covers the whole item and not just its name and value.
    const RawItem foreign{memory->service("shared"), "KEY-03",
                          std::string("Another program's item"), toBytes("theirs"),
                          toBytes(R"({"kind":"text","note":"n"})")};
    memory->addRawItem(foreign);
    window();
    // Both rounds delete the same item, so the second can start only if the first Undo really
    // brought it back.
    for (const char* how : {"banner", "Edit > Undo"}) {
        SCOPED_TRACE(how);
        selectRows({0});
        QTest::keyClick(window().secretList()->list(), Qt::Key_Delete);
        QMessageBox* box = dialog();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Delete KEY-03?");
        answer(box, "Delete");
        ASSERT_FALSE(memory->rawItem(foreign.service, "KEY-03"));
        UndoBanner* banner = window().undoBanner();
        ASSERT_TRUE(banner->isVisible());
        if (std::string(how) == "banner")
            banner->undoButton()->click();
        else
            window().undo()->stack()->undo();
        settle();
        // The message is read only when the check fails, which is when there is an alert to read
        // it from.
        EXPECT_FALSE(model->alert()) << model->alert()->message;
        EXPECT_EQ(memory->rawItem(foreign.service, "KEY-03"), foreign);
        EXPECT_EQ(recentlyDeletedBadge(), 0);
    }
}

TEST_F(WindowConfirmationsTest, CancelDeletesNothingAndTwoSecretsAreCountedInTheTitle) {
    addSecret("shared", "A");
    addSecret("shared", "B");
    window();
    selectRows({0, 1});
    QTest::keyClick(window().secretList()->list(), Qt::Key_Delete);
    QMessageBox* box = dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete 2 Secrets?");
    EXPECT_EQ(box->informativeText(), "They stay in Recently Deleted until you remove them there.");
    answer(box, "Cancel");
    // Cancel has to clear the model's pending deletion as well as close the box; a deletion left
    // pending could raise the question again.
    EXPECT_FALSE(model->deletionArea().pendingDelete());
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(storedNames("shared"), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(window().undoBanner()->isVisible());
}

TEST_F(WindowConfirmationsTest, TheBannerHidesTheRowsItFloatsOver) {
    // Enough rows to run beneath the banner, with names long enough to reach under it, so that any
    // text showing through would be caught.
    for (int i = 0; i < 30; ++i)
        addSecret("shared", "A_LONG_SECRET_NAME_THAT_FILLS_ITS_ROW_" + std::to_string(i));
    window();
    model->deletionArea().deleteSecret(summary("shared/A_LONG_SECRET_NAME_THAT_FILLS_ITS_ROW_0"));
    settle();
    UndoBanner* banner = window().undoBanner();
    ASSERT_TRUE(banner->isVisible());
    QListView* list = window().secretList()->list();
    // The banner's geometry is in its parent's coordinates and indexAt() expects the viewport's,
    // so the corner is mapped first. The check after it proves that a row really lies underneath.
    const QRect onList(
        list->viewport()->mapFrom(banner->parentWidget(), banner->geometry().topLeft()),
        banner->size());
    ASSERT_TRUE(list->indexAt(onList.center()).isValid()) << "no row under the banner";

    // In the banner's padding, around its message and button and inside its rounded edge, only
    // its own fill shows: none of the rows' names beneath.
    const QImage shot = banner->parentWidget()->grab().toImage();
    const QColor fill = banner->palette().color(QPalette::Window);
    const QRect inside = banner->geometry().adjusted(6, 6, -6, -6);
    // childrenRect() is relative to the banner, while the grabbed image is of its parent, hence
    // the shift by the banner's position.
    const QRect content = banner->childrenRect().translated(banner->pos());
    int checked = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (content.contains(x, y))
                continue;
            ASSERT_EQ(QColor(shot.pixel(x, y)), fill) << "at " << x << "," << y;
            ++checked;
        }
    // Guards against a pass with nothing compared, as when the children fill the whole inner area.
    EXPECT_GT(checked, 100);
}

TEST_F(WindowConfirmationsTest, UnsavedEditsKeepTheDeleteQuestionBack) {
    addSecret("shared", "A");
    window();
    // Has to come before the pending deletion: with unsaved edits already known, the question must
    // not open at all.
    model->selection().setDetailHasUnsavedChanges(true);
    model->deletionArea().setPendingDelete(std::vector<SecretSummary>{summary("shared/A")});
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(WindowConfirmationsTest, BannerFollowsTheLatestDeletionAndItsUndo) {
    addSecret("shared", "A");
    addSecret("shared", "B");
    window();
    model->deletionArea().deleteSecret(summary("shared/A"));
    settle();
    // The second deletion comes 6 seconds into the first one's ten. After 6 more, the first is 12
    // seconds old and the second only 6, so the banner stays; the last 4 bring the second to ten.
    scheduler->advance(6);
    model->deletionArea().deleteSecret(summary("shared/B"));
    settle();
    UndoBanner* banner = window().undoBanner();
    EXPECT_EQ(banner->messageLabel()->text(), "Deleted B.");
    scheduler->advance(6);
    EXPECT_TRUE(banner->isVisible()) << "the second deletion gets its own ten seconds";
    scheduler->advance(4);
    EXPECT_FALSE(banner->isVisible());

    // Undo from the banner takes the banner and the menu's action away.
    addSecret("shared", "C");
    // C went straight into the store while the window was open, so the model has to read it in
    // before it can be deleted.
    model->reload();
    model->deletionArea().deleteSecret(summary("shared/C"));
    settle();
    ASSERT_TRUE(banner->isVisible());
    banner->undoButton()->click();
    settle();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(window().undo()->stack()->canUndo());
    // Only C returns; A and B were deleted earlier, and this Undo does not reach back to them.
    EXPECT_EQ(storedNames("shared"), std::vector<std::string>{"C"});
}

TEST_F(WindowConfirmationsTest, PauseDisablesTheBannerAndTheMenuUntilItEnds) {
    addSecret("shared", "A");
    window();
    model->deletionArea().deleteSecret(summary("shared/A"));
    settle();
    model->onboardingArea().setAwaitingSync(true);
    settle();
    EXPECT_FALSE(window().undoBanner()->undoButton()->isEnabled());
    // During the pause the stack offers nothing at all. The deletion is not forgotten, though: its
    // text is back below as soon as the pause ends.
    EXPECT_FALSE(window().undo()->stack()->canUndo());
    model->onboardingArea().setAwaitingSync(false);
    settle();
    EXPECT_TRUE(window().undoBanner()->undoButton()->isEnabled());
    EXPECT_EQ(window().undo()->stack()->undoText(), "Delete A");
}

TEST_F(WindowConfirmationsTest, AWindowOpenedAfterADeletionOffersItsUndo) {
    addSecret("shared", "A");
    auto& m = loadedModel();
    m.deletionArea().deleteSecret(summary("shared/A"));
    MainWindow late(m);
    // Building the window is not enough; it takes up the model's last deletion when it is shown.
    EXPECT_FALSE(late.undo()->stack()->canUndo());
    late.show();
    settle();
    EXPECT_EQ(late.undo()->stack()->undoText(), "Delete A");
}

TEST_F(WindowConfirmationsTest, MovingOntoATakenNameAsksAndSkipLeavesItWhereItWas) {
    addSecret("shared", "API_KEY");
    addSecret("web", "API_KEY");
    window();
    model->selection().setSidebarSelection(SidebarItem::project("web"));
    settle();
    // The list must show web before a row is selected, so the sidebar change is settled first.
    selectRows({0});
    moveSelectionTo("shared");
    QMessageBox* box = dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Replace API_KEY in shared?");
    EXPECT_EQ(box->informativeText(),
              "shared already has a secret named API_KEY. Replacing it overwrites its value.");
    // With a single secret, skipping it already means that nothing moves, so no separate Cancel is
    // offered.
    EXPECT_EQ(buttonTexts(box), (QStringList{"Replace", "Skip"}));
    answer(box, "Skip");
    EXPECT_FALSE(model->movingArea().pendingMove());
    EXPECT_EQ(storedNames("web"), std::vector<std::string>{"API_KEY"});
    EXPECT_EQ(memory->secret("shared", "API_KEY")->value, toBytes("value of API_KEY"));

    // Skip left the secret and its row in web, so the same move can be made again and must ask
    // again.
    moveSelectionTo("shared");
    answer(dialog(), "Replace");
    EXPECT_TRUE(storedNames("web").empty());
    EXPECT_EQ(storedNames("shared"), std::vector<std::string>{"API_KEY"});
}

TEST_F(WindowConfirmationsTest, SkipTheseMovesOnlyTheSecretsThatDoNotClash) {
    for (const char* name : {"A", "B", "C"})
        addSecret("web", name);
    addSecret("shared", "A");
    addSecret("shared", "B");
    window();
    model->selection().setSidebarSelection(SidebarItem::project("web"));
    settle();
    selectRows({0, 1, 2});
    moveSelectionTo("shared");
    QMessageBox* box = dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Replace 2 secrets in shared?");
    // The names are joined by the locale's own list rules, "A and B" in English, so the expected
    // text is built the same way and holds in other locales.
    EXPECT_EQ(box->informativeText(), "shared already has secrets named " +
                                          QLocale().createSeparatedList({"A", "B"}) +
                                          ". Replacing them overwrites their values.");
    EXPECT_EQ(buttonTexts(box), (QStringList{"Cancel", "Replace", "Skip These"}));
    answer(box, "Skip These");
    // C has no namesake in shared and moves on its own; A and B stay in web, and shared keeps its
    // own A and B.
    EXPECT_EQ(storedNames("web"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(storedNames("shared"), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(WindowConfirmationsTest, OneClashAmongTwoIsSkippedByName) {
    addSecret("web", "A");
    addSecret("web", "B");
    addSecret("shared", "B");
    window();
    model->selection().setSidebarSelection(SidebarItem::project("web"));
    settle();
    selectRows({0, 1});
    moveSelectionTo("shared");
    QMessageBox* box = dialog();
    ASSERT_NE(box, nullptr);
    // With only one clash the button names the secret. Cancel, unlike Skip, gives up the whole
    // move, so A stays in web too, though nothing stood in its way.
    EXPECT_EQ(buttonTexts(box), (QStringList{"Cancel", "Replace", "Skip B"}));
    answer(box, "Cancel");
    EXPECT_EQ(storedNames("web"), (std::vector<std::string>{"A", "B"}));
}

TEST_F(WindowConfirmationsTest, DeletingAProjectFromItsMenuMovesItToRecentlyDeleted) {
    addSecret("web", "A");
    window();
    window().sidebar()->confirmDelete("web");
    // This box belongs to the sidebar and is fetched from there, not through dialog(), so the test
    // waits for it to be exposed itself.
    QMessageBox* box = window().sidebar()->deleteConfirmation();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box, 30'000));
    EXPECT_EQ(accessibilityGaps(box), std::vector<std::string>{});
    // The button is found by its role, so this step does not depend on its wording.
    for (auto* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    settle();
    EXPECT_FALSE(projectExists("web"));
    EXPECT_EQ(recentlyDeletedBadge(), 1);
    EXPECT_TRUE(window().undoBanner()->isVisible());
}

TEST_F(WindowConfirmationsTest, ThreeRestoreConflictsAreAskedInTurnThenTheFailures) {
    for (const char* name : {"A", "B", "C"})
        addSecret("web", name);
    window();
    AppModel& m = *model;
    // The order makes the conflicts: delete all three, store new secrets under the same names,
    // reload, then restore every kept entry. Each entry finds its name taken.
    m.deletionArea().deleteSecrets({summary("web/A"), summary("web/B"), summary("web/C")});
    // New secrets of the same names, with other details than the kept ones.
    for (const char* name : {"A", "B", "C"})
        addSecret("web", name, {}, "added again");
    m.reload();
    m.deletionArea().restoreTrashEntries(m.library().trashEntries());
    ASSERT_EQ(m.deletionArea().pendingRestoreConflicts().size(), 3u);

    QMessageBox* box = dialog();
    ASSERT_NE(box, nullptr);
    const auto first = m.deletionArea().pendingRestoreConflicts()[0];
    EXPECT_EQ(box->text(), QString::fromStdString(first.entry.name + " already exists in web"));
    EXPECT_TRUE(box->informativeText().startsWith(
        QString::fromStdString("Restore as " + first.suggestedName + " keeps both.")));
    // A copy taken while all three are pending, so others[1] and others[2] still name the second
    // and third after the model has removed the answered ones.
    const auto others = m.deletionArea().pendingRestoreConflicts();
    EXPECT_TRUE(box->informativeText().endsWith(
        QString::fromStdString("\n\nAlso taken, asked next: " + others[1].entry.name + ", " +
                               others[2].entry.name + ".")));
    EXPECT_EQ(buttonTexts(box),
              (QStringList{"Cancel", "Replace Current Value",
                           QString::fromStdString("Restore as " + first.suggestedName)}));
    answer(box, QString::fromStdString("Restore as " + first.suggestedName));
    // The kept entry came back under the suggested name, next to the new secret that holds the old
    // one.
    EXPECT_TRUE(memory->secret("web", first.suggestedName));

    // The second answer fails in the store; its failure waits for the last question.
    box = dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->informativeText().endsWith(
        QString::fromStdString("\n\nAlso taken, asked next: " + others[2].entry.name + ".")));
    // Only writes match, so reading from the store still works and the failure falls on the
    // replacement itself.
    store->fail([](const testsupport::StoreCall& call) { return testsupport::isWrite(call.op); },
                std::make_exception_ptr(std::runtime_error("The keyring said no.")), 1);
    answer(box, "Replace Current Value");
    // One question is still open, so the failure must not be shown yet; an alert now would come
    // between the questions.
    EXPECT_FALSE(m.alert());

    box = dialog();
    ASSERT_NE(box, nullptr);
    // Nothing follows the last conflict, so the line about further taken names is left out.
    EXPECT_FALSE(box->informativeText().contains("Also taken"));
    answer(box, "Cancel");
    EXPECT_TRUE(m.deletionArea().pendingRestoreConflicts().empty());
    settle();
    // The alert comes once no conflict is pending. The cancelled last question does not drop the
    // failure kept from the second answer.
    ASSERT_TRUE(m.alert());
    EXPECT_EQ(m.alert()->title, "Not everything was restored");
}

} // namespace
} // namespace orrindel::testing

namespace orrindel::testing {
namespace {

TEST_F(WindowConfirmationsTest, DiscardAsksBeforeLeavingUnsavedEditsAndKeepEditingStays) {
    addSecret("shared", "A");
    addProject("web");
    window();
    model->selection().setSelectedSecretIDs({"shared/A"});
    model->selection().setDetailHasUnsavedChanges(true);
    // The request is only held as pending, since the unsaved flag was set first; the selected
    // project changes after the answer.
    model->selection().setPendingNavigation(Navigation::sidebar(SidebarItem::project("web")));
    QMessageBox* box = dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Discard unsaved changes to A?");
    EXPECT_EQ(box->informativeText(), "Your edits have not been saved.");
    answer(box, "Keep Editing");
    // Keep Editing drops the request and does not merely put it off, so the same navigation has to
    // be asked for again below.
    EXPECT_FALSE(model->selection().pendingNavigation());
    EXPECT_EQ(model->selection().selectedProject(), std::optional<std::string>("shared"));

    model->selection().setPendingNavigation(Navigation::sidebar(SidebarItem::project("web")));
    answer(dialog(), "Discard");
    // Discard does both: it carries out the held navigation and clears the unsaved flag, which
    // would otherwise raise the question again at the next step.
    EXPECT_EQ(model->selection().selectedProject(), std::optional<std::string>("web"));
    EXPECT_FALSE(model->selection().detailHasUnsavedChanges());
}

} // namespace
} // namespace orrindel::testing

namespace orrindel::testing {
namespace {

TEST_F(WindowConfirmationsTest, TheEditorsProjectPickerMovesAndFollowsOrAsksAboutAClash) {
    addSecret("web", "A");
    addSecret("shared", "A");
    addProject("api");
    window();
    model->selection().setSidebarSelection(SidebarItem::project("web"));
    model->selection().setSelectedSecretIDs({"web/A"});
    settle();
    // Looked up afresh on each call, so that no pointer to the editor's picker is kept across a
    // move or a change of selection.
    auto picker = [this] {
        auto* detail = window().detail()->findChild<SecretDetail*>();
        EXPECT_NE(detail, nullptr);
        return detail ? detail->projectPicker() : nullptr;
    };
    auto choose = [&](const QString& project) {
        QComboBox* box = picker();
        ASSERT_TRUE(box->isEnabled());
        const int index = box->findText(project);
        // Setting the index from code does not emit activated(), which Qt sends only for a user's
        // choice, so the signal is emitted by hand.
        box->setCurrentIndex(index);
        emit box->activated(index);
        settle();
    };

    choose("shared");
    QMessageBox* box = dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Replace A in shared?");
    answer(box, "Skip");
    // The box was already set to shared when the question came up, so skipping has to put it back
    // to web.
    EXPECT_EQ(picker()->currentText(), "web") << "the picker shows where the secret lives";

    choose("api");
    EXPECT_TRUE(memory->secret("api", "A"));
    EXPECT_FALSE(memory->secret("web", "A"));
    EXPECT_EQ(model->selection().selectedProject(), std::optional<std::string>("api"));
    // A secret's ID contains its project, so the move turns web/A into api/A. The selection has to
    // take the new ID, or the editor would lose the secret it shows.
    EXPECT_EQ(model->selection().selectedSecretIDs(), std::set<std::string>{"api/A"});
    EXPECT_EQ(picker()->currentText(), "api");
}

} // namespace
} // namespace orrindel::testing

namespace orrindel::testing {
namespace {

TEST_F(WindowConfirmationsTest, AQuestionWaitsWhileTheAlertIsUp) {
    addSecret("web", "A");
    window();
    // The alert is raised before the deletion is pending, so both wait at once and the alert must
    // be the box on screen.
    model->setAlert(AppAlert::make("Couldn't Save", "The keyring is locked."));
    model->deletionArea().setPendingDelete(std::vector<SecretSummary>{summary("web/A")});
    QMessageBox* box = dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Couldn't Save");
    answer(box, "OK");
    // Fetched again, because closing the alert is what lets the held question open; nothing sets
    // the pending deletion a second time.
    box = dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete A?");
}

} // namespace
} // namespace orrindel::testing
