// The Recently Deleted view in the main window: its empty, problem and row states, restoring,
// removing for good (an unreadable entry too), emptying, and revealing a kept value.

#include "app/main/RecentlyDeletedView.h"
#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/loading/LibraryModel.h"
#include "app/main/TrashListModel.h"
#include "app/main/TrashTexts.h"
#include "app/main/TrashValue.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "core/store/Project.h"
#include "kit/CopyButton.h"
#include "kit/EmptyState.h"
#include "kit/HoverTip.h"
#include "tests/app/main/MainWindowJourneys.h"
#include "tests/support/ForwardingStore.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

namespace orrindel::testing {
namespace {

// Drives the view through a real main window over an in-memory keyring. Tests seed `memory`
// directly, act through the model or the view's own buttons, then check both what the widgets show
// and what the keyring holds. `settle()` sits between an action and its checks wherever the view
// has to catch up with the model.
class RecentlyDeletedViewTest : public MainWindowJourney {
  protected:
    // Opens the page the way a user would, by selecting its sidebar item, and settles before
    // fetching the widget from the window. Calling it again is harmless to the rows: it selects
    // the same item and returns the window's current view.
    RecentlyDeletedView& view() {
        window();
        model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
        settle();
        RecentlyDeletedView* shown = window().recentlyDeleted();
        EXPECT_NE(shown, nullptr);
        return *shown;
    }
    // Reads the rows in display order from the list model. It goes through `view()`, so the page
    // is selected and settled again before the titles are read.
    QStringList titles() {
        QStringList out;
        auto* rows = view().rows();
        for (int row = 0; row < rows->rowCount(); ++row)
            out << rows->index(row).data().toString();
        return out;
    }
    // Plants an item in the trash service whose metadata is an empty JSON object, so it has none
    // of the details a readable entry needs and is listed as "Unreadable entry". The id becomes
    // the item's account, and is what tests pass to `select()`.
    void addUnreadableEntry(const std::string& id) {
        memory->addRawItem({memory->trashService(), id, std::string("Orrindel Recently Deleted"),
                            toBytes("kept"), toBytes("{}")});
    }
};

TEST(TrashTextsTest, RelativeDatesAndCounts) {
    // A fixed "now" keeps the texts independent of the clock; each case is that many seconds
    // earlier.
    const Date now{1'000'000'000};
    struct Case {
        double ago;
        const char* text;
    };
    // The cases sit on both sides of the unit changes: 59 stays in seconds while 60 becomes "1
    // minute ago". Whole units are counted downwards, so 15 days is 2 weeks and 800 days is 2
    // years. A single day, week, month or year is worded "yesterday" or "last ...", but a single
    // second or minute keeps its number.
    for (const Case& c : std::initializer_list<Case>{{0, "now"},
                                                     {1, "1 second ago"},
                                                     {59, "59 seconds ago"},
                                                     {60, "1 minute ago"},
                                                     {7200, "2 hours ago"},
                                                     {86400, "yesterday"},
                                                     {3 * 86400, "3 days ago"},
                                                     {8 * 86400, "last week"},
                                                     {15 * 86400, "2 weeks ago"},
                                                     {40 * 86400, "last month"},
                                                     {100 * 86400, "3 months ago"},
                                                     {400 * 86400, "last year"},
                                                     {800 * 86400, "2 years ago"}})
        EXPECT_EQ(TrashTexts::relative(Date{now.sinceReferenceDate - c.ago}, now), c.text) << c.ago;
    // Zero takes the plural, as two does; one alone is singular.
    EXPECT_EQ(TrashTexts::itemCount(0), "0 items");
    EXPECT_EQ(TrashTexts::itemCount(1), "1 item");
    EXPECT_EQ(TrashTexts::itemCount(2), "2 items");
}

// The bar's text counts the items that can move apart from those that can't be read at all, and
// what it says of them agrees with their number.
TEST(TrashTextsTest, UnreadableItemsSayWhichCanMove) {
    const QString oneMovable = QStringLiteral(
        "1 keyring item can't be read as a secret: another program stored it without a valid "
        "project or name, or under a name another item already has. Move it here to keep a copy "
        "of it and remove it from the project.");
    const QString twoMovable = QStringLiteral(
        "2 keyring items can't be read as secrets: another program stored them without a valid "
        "project or name, or under a name another item already has. Move them here to keep a copy "
        "of each and remove them from the project.");
    const QString oneUnreachable = QStringLiteral(
        "1 keyring item can't be read at all: another program stored characters in its details "
        "that the keyring can't pass on. Orrindel leaves it where it is; remove it with the "
        "program that stored it.");
    const QString twoUnreachable = QStringLiteral(
        "2 keyring items can't be read at all: another program stored characters in their details "
        "that the keyring can't pass on. Orrindel leaves them where they are; remove them with the "
        "program that stored them.");
    // The mixed pairs give each sentence a different number: with 2 and 1 the first must be plural
    // and the second singular, so a text built from the total of 3 would fail. The movable
    // sentence comes first, one space joins the two, and no items gives an empty string rather
    // than a "0 items" sentence.
    const struct Case {
        std::size_t movable, unreachable;
        QString text;
    } cases[] = {
        {1, 0, oneMovable},
        {2, 0, twoMovable},
        {0, 1, oneUnreachable},
        {0, 2, twoUnreachable},
        {2, 1, twoMovable + QLatin1Char(' ') + oneUnreachable},
        {1, 2, oneMovable + QLatin1Char(' ') + twoUnreachable},
        {0, 0, QString()},
    };
    // Compared as `std::string` so that a mismatch prints as readable text.
    for (const auto& c : cases)
        EXPECT_EQ(TrashTexts::unreadableItems(c.movable, c.unreachable).toStdString(),
                  c.text.toStdString())
            << c.movable << " and " << c.unreachable;
}

// Two ways of being unreadable are covered: an empty name inside a valid project, and a project's
// own item under a project name that isn't valid. Both count as movable, so the bar says 2 and its
// button is enabled.
TEST_F(RecentlyDeletedViewTest, KeyringItemsNoNameLeadsToMoveHereWithTheirButton) {
    memory->createProject("web");
    memory->addRawItem({memory->service("web"), "", std::nullopt, toBytes("blank"), {}});
    memory->addRawItem({memory->service("UPPER"), "__project__", std::nullopt, {}, {}});
    auto& v = view();
    model->reload();
    settle();
    // `isVisibleTo` asks whether the bar would show if the view did, so the answer doesn't depend
    // on the state of the window around it.
    ASSERT_TRUE(v.unreadableBar()->isVisibleTo(&v));
    EXPECT_EQ(v.unreadableLabel()->text(), TrashTexts::unreadableItems(2));
    EXPECT_TRUE(v.unreadableLabel()->text().startsWith("2 keyring items can't be read as secrets"));
    ASSERT_TRUE(v.moveUnreadableButton()->isEnabled());

    QTest::mouseClick(v.moveUnreadableButton(), Qt::LeftButton);
    settle();

    // The message after `<<` is evaluated only when the expectation fails, that is when there is
    // an alert, so reading through the optional is fine here. The same pattern recurs below.
    EXPECT_FALSE(model->alert()) << model->alert()->message;
    EXPECT_FALSE(v.unreadableBar()->isVisibleTo(&v));
    EXPECT_EQ(titles(), (QStringList{"Unreadable entry", "Unreadable entry"}));
    EXPECT_TRUE(memory->unreadableItems().empty());
    // Moving takes away the nameless item but must leave the project's own item, or "web" would be
    // lost along with it.
    EXPECT_EQ(memory->accounts(memory->service("web")), std::vector<std::string>{"__project__"});
}

// Another program's item whose attributes the bus refuses to carry: listed, never moved.
class WithAnItemBeyondReading : public testsupport::ForwardingStore {
  public:
    using ForwardingStore::ForwardingStore;
    // Adds the unreachable item to each fresh listing instead of storing it in `memory`. No move
    // can therefore make it disappear, which is how the bar still has something to report after
    // the button has been used.
    std::vector<UnreadableItem> unreadableItems() override {
        auto items = inner().unreadableItems();
        items.push_back({"/org/freedesktop/secrets/collection/login/99",
                         {},
                         UnreadableItem::Reason::attributesUnreadable});
        return items;
    }
};

TEST_F(RecentlyDeletedViewTest, AnItemBeyondReadingStaysWhileTheOthersMoveWithoutAnAlert) {
    // The fault-injecting store goes outermost and `memory` stays innermost, so items seeded in
    // `memory` still reach the listing, with the extra one appended on the way. The chain is built
    // before this test opens the view.
    store = std::make_shared<testsupport::FaultyStore>(
        std::make_shared<WithAnItemBeyondReading>(memory));
    memory->createProject("web");
    memory->addRawItem({memory->service("web"), "", std::nullopt, toBytes("blank"), {}});
    auto& v = view();
    model->reload();
    settle();
    ASSERT_TRUE(v.unreadableBar()->isVisibleTo(&v));
    // One movable and one unreachable item: the bar carries both sentences, and the button is
    // offered for the sake of the first.
    EXPECT_EQ(v.unreadableLabel()->text(), TrashTexts::unreadableItems(1, 1));
    ASSERT_TRUE(v.moveUnreadableButton()->isVisibleTo(&v));
    ASSERT_TRUE(v.moveUnreadableButton()->isEnabled());

    QTest::mouseClick(v.moveUnreadableButton(), Qt::LeftButton);
    settle();

    // Leaving the unreachable item behind is the expected outcome, not a failed move, so no alert
    // may appear. The counts go from 1 and 1 to 0 and 1: the bar stays for the remaining item
    // while the button goes away.
    EXPECT_FALSE(model->alert()) << model->alert()->message;
    EXPECT_EQ(titles(), QStringList{"Unreadable entry"});
    ASSERT_TRUE(v.unreadableBar()->isVisibleTo(&v)) << "the item beyond reading is still there";
    EXPECT_EQ(v.unreadableLabel()->text(), TrashTexts::unreadableItems(0, 1));
    EXPECT_FALSE(v.moveUnreadableButton()->isVisibleTo(&v)) << "nothing left that could move";
}

// With no rows the empty state exists as a widget; once there are rows, `emptyState()` is null.
// Later tests use that difference to tell the two displays apart.
TEST_F(RecentlyDeletedViewTest, EmptyShowsItsStateAndNothingIsEnabled) {
    auto& v = view();
    ASSERT_NE(v.emptyState(), nullptr);
    EXPECT_EQ(v.emptyState()->titleLabel()->text(), "Recently Deleted Is Empty");
    EXPECT_EQ(v.titleLabel()->text(), "Recently Deleted");
    EXPECT_EQ(v.subtitleLabel()->text(), "0 items");
    EXPECT_FALSE(v.restoreButton()->isEnabled());
    EXPECT_FALSE(v.deleteNowButton()->isEnabled());
    EXPECT_FALSE(v.emptyButton()->isEnabled());
    EXPECT_FALSE(v.unreadableBar()->isVisibleTo(&v));
}

TEST_F(RecentlyDeletedViewTest, ARowRestoresAndThenTheToolbarHasNothingSelected) {
    addSecret("web", "API_KEY");
    window();
    // The secret is seeded before `window()`, so `summary()` can find it in the loaded library. A
    // test that seeds one after the window is open calls `model->reload()` first.
    model->deletionArea().deleteSecret(summary("web/API_KEY"));
    auto& v = view();
    EXPECT_EQ(v.emptyState(), nullptr);
    EXPECT_EQ(v.subtitleLabel()->text(), "1 item");
    EXPECT_EQ(titles(), QStringList{"API_KEY"});
    EXPECT_EQ(v.rows()->index(0).data(TrashListModel::dateLineRole).toString(),
              "web \u00b7 Deleted now");
    // A listed row isn't selected by itself, so the toolbar stays disabled until `select()` is
    // given a row's id.
    EXPECT_FALSE(v.restoreButton()->isEnabled());
    v.select(model->deletionArea().trashRows()[0].id);
    EXPECT_TRUE(v.restoreButton()->isEnabled());
    EXPECT_TRUE(v.deleteNowButton()->isEnabled());
    // `click()` does nothing on a disabled Qt button, so the enabled check above also tells a dead
    // button apart from a restore that failed.
    v.restoreButton()->click();
    settle();
    EXPECT_TRUE(memory->secret("web", "API_KEY"));
    // The restored row leaves the list and takes the selection with it; the buttons must not stay
    // enabled for an id that is gone.
    EXPECT_FALSE(v.restoreButton()->isEnabled());
    EXPECT_FALSE(v.deleteNowButton()->isEnabled());
    ASSERT_NE(v.emptyState(), nullptr);
}

// A deleted secret that another program named against the variable rule is listed under its
// name, and its row's Restore puts it back as it was.
TEST_F(RecentlyDeletedViewTest, AForeignNamedSecretRestoresFromItsRow) {
    memory->createProject("web");
    // The hyphen breaks the variable rule, and the label is one the other program chose. Both have
    // to survive the trip through the trash.
    const RawItem foreign{memory->service("web"), "KEY-03", std::string("Another program's item"),
                          toBytes("theirs"), toBytes(R"({"kind":"text"})")};
    memory->addRawItem(foreign);
    window();
    model->deletionArea().deleteSecret(summary("web/KEY-03"));
    auto& v = view();
    ASSERT_EQ(titles(), QStringList{"KEY-03"});
    v.select(model->deletionArea().trashRows()[0].id);
    ASSERT_TRUE(v.restoreButton()->isEnabled());
    v.restoreButton()->click();
    settle();
    EXPECT_FALSE(model->alert()) << model->alert()->message;
    // Compares the whole raw item, so a changed label, value or metadata fails as well as a
    // missing one.
    EXPECT_EQ(memory->rawItem(foreign.service, "KEY-03"), foreign);
    ASSERT_NE(v.emptyState(), nullptr);
}

// Copies kept by a deletion that stopped before deleting: the rows say nothing is gone, the
// details say what Restore does, and Restore leaves one secret of each name.
TEST_F(RecentlyDeletedViewTest, SecretsStillInPlaceAreNotShownAsGone) {
    addSecret("web", "API_KEY");
    addSecret("ops", "A");
    addSecret("ops", "B");
    window();
    // A project's items, its own item first as the store needs it.
    const auto items = [&](const std::string& project) {
        // A stable partition brings the marker to the front and keeps the other items in their
        // order, so the same helper serves for adding items back and for comparing them later.
        auto found = memory->rawItems(memory->service(project));
        std::stable_partition(found.begin(), found.end(), [](const RawItem& item) {
            return item.account == Project::markerAccount;
        });
        return found;
    };
    // Both snapshots are taken before anything is kept or deleted, and serve at the end as the
    // state Restore must leave untouched.
    const auto keptWeb = items("web");
    const auto keptOps = items("ops");
    // Two routes to an interrupted deletion. For "web" a copy is made and the original is never
    // removed. For "ops" the project is really deleted and its saved items are then put back,
    // which leaves the kept copies beside the originals.
    model->safe().keepVerifiedCopy(*memory->rawItem(memory->service("web"), "API_KEY"), "web",
                                   "API_KEY", TrashEntry::Kind::secret, TrashEntry::Reason::deleted,
                                   {});
    model->safe().deleteProject("ops");
    for (const auto& item : keptOps)
        memory->addRawItem(item);
    model->reload();
    auto& v = view();
    // Finds a row by title, so the test doesn't depend on row order. The placeholder text keeps a
    // missing row distinct from a row whose date line is empty, as an unreadable entry's is.
    const auto line = [&](const QString& title) {
        for (int row = 0; row < v.rows()->rowCount(); ++row)
            if (v.rows()->index(row).data().toString() == title)
                return v.rows()->index(row).data(TrashListModel::dateLineRole).toString();
        return QStringLiteral("<no row>");
    };
    EXPECT_EQ(line("API_KEY"), "web \u00b7 Not deleted \u00b7 copy kept now");
    // "ops" holds its own item besides A and B, but the title counts just the 2 secrets.
    EXPECT_EQ(line("ops (2 secrets)"), "Not deleted \u00b7 copies kept now");

    // Ids are looked up at the moment of use, because restoring the first row changes the list. An
    // unknown title gives an empty id.
    const auto rowId = [&](const QString& title) {
        for (const auto& row : model->deletionArea().trashRows())
            if (QString::fromStdString(row.title()) == title)
                return row.id;
        return std::string();
    };
    v.select(rowId("API_KEY"));
    auto* note = v.details()->findChild<QLabel*>(QStringLiteral("inPlaceNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(),
              "API_KEY is still in web with this value. Restore only removes the copy.");
    v.restoreButton()->click();
    settle();
    v.select(rowId("ops (2 secrets)"));
    // The note is looked up again after the selection changes; the earlier pointer belonged to the
    // details of the first row.
    note = v.details()->findChild<QLabel*>(QStringLiteral("inPlaceNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(),
              "These secrets are still in ops with these values. Restore only removes the copies.");
    v.restoreButton()->click();
    settle();

    // The names are still taken in the keyring, which could look like a clash. Since the kept
    // values match those in place, Restore must drop the copies without asking.
    EXPECT_EQ(dialog(), nullptr) << "no clash to settle";
    EXPECT_TRUE(model->deletionArea().trashRows().empty());
    // Full equality with the snapshots also rules out a second item under the same name.
    EXPECT_EQ(items("web"), keptWeb);
    EXPECT_EQ(items("ops"), keptOps);
}

TEST_F(RecentlyDeletedViewTest, AProblemWithoutRowsAndRowsUnderAWarningAfterOne) {
    // The last argument limits the fault to one listing, so the load behind `view()` fails and the
    // next reload succeeds.
    store->failRecentlyDeleted(std::make_exception_ptr(std::runtime_error("Keyring is locked.")),
                               1);
    auto& v = view();
    // With nothing listed earlier, the problem takes over the empty state, with its own title and
    // the model's message, so that a failed read can't pass for an empty trash.
    ASSERT_NE(v.emptyState(), nullptr);
    EXPECT_EQ(v.emptyState()->titleLabel()->text(), "Recently Deleted Couldn't Be Read");
    ASSERT_TRUE(model->library().trashListingProblem());
    EXPECT_EQ(v.emptyState()->messageLabel()->text(),
              QString::fromStdString(*model->library().trashListingProblem()));
    EXPECT_EQ(v.subtitleLabel()->text(), "0 items");

    addSecret("web", "A");
    model->reload();
    model->deletionArea().deleteSecret(summary("web/A"));
    settle();
    EXPECT_EQ(v.emptyState(), nullptr);
    // `isHidden` reports the label's own hidden flag, whether or not its parents are on screen.
    EXPECT_TRUE(v.warningLabel()->isHidden());
    // The second fault strikes when a row is already known. The old row must stay listed under a
    // warning instead of being replaced by the problem page, and the next good reload clears the
    // warning.
    store->failRecentlyDeleted(std::make_exception_ptr(std::runtime_error("Keyring is locked.")),
                               1);
    model->setAlert(std::nullopt);
    model->reload();
    settle();
    EXPECT_EQ(titles(), QStringList{"A"});
    EXPECT_FALSE(v.warningLabel()->isHidden());
    EXPECT_TRUE(v.warningLabel()->text().startsWith("This list may be out of date: "));
    model->reload();
    settle();
    EXPECT_TRUE(v.warningLabel()->isHidden());
}

TEST_F(RecentlyDeletedViewTest, AnUnreadableEntryCanBeRemovedButNotRestored) {
    addUnreadableEntry("ODD-1");
    auto& v = view();
    ASSERT_EQ(titles(), QStringList{"Unreadable entry"});
    // Without readable details there is no deletion date or project to show, so the line is empty.
    EXPECT_TRUE(v.rows()->index(0).data(TrashListModel::dateLineRole).toString().isEmpty());
    v.select("ODD-1");
    EXPECT_FALSE(v.restoreButton()->isEnabled());
    EXPECT_TRUE(v.deleteNowButton()->isEnabled());
    EXPECT_TRUE(v.details()->isHidden());
    // The menu is returned without being opened, and the caller owns it, hence the `delete` below.
    // Positions matter to this test: action 0 must be disabled for an unreadable entry, and action
    // 2 is the permanent removal.
    QMenu* menu = v.contextMenuFor(v.rows()->index(0));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_EQ(menu->actions()[2]->text(), "Delete Now\u2026");
    delete menu;

    v.deleteNowButton()->click();
    // The click returns with the question still open, so the box can be fetched from the view,
    // inspected and then answered by its button's label.
    QMessageBox* box = v.confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete Unreadable entry now?");
    EXPECT_EQ(box->informativeText(),
              QString::fromStdString(model->deletionArea().deletePermanentlyMessage()));
    answer(box, "Delete Now");
    EXPECT_TRUE(model->library().trashEntries().empty());
    // The item must be gone from the keyring itself, not just from the model's list.
    EXPECT_TRUE(memory->rawItems(memory->trashService()).empty());
}

TEST_F(RecentlyDeletedViewTest, AProjectRowListsItsSecretsAndRemovesOneUnreadableEntry) {
    addSecret("web", "A");
    addSecret("web", "B");
    window();
    model->deletionArea().deleteProject("web");
    addUnreadableEntry("ODD-2");
    auto& v = view();
    // The unreadable entry went into the keyring behind the model's back, after the project was
    // deleted; the reload brings it into the list.
    model->reload();
    settle();
    ASSERT_EQ(titles(), (QStringList{"web (2 secrets)", "Unreadable entry"}));
    EXPECT_TRUE(
        v.rows()->index(0).data(TrashListModel::dateLineRole).toString().startsWith("Deleted "));
    v.select(model->deletionArea().trashRows()[0].id);
    ASSERT_FALSE(v.details()->isHidden());
    // One row stands for the whole project, but its details hold a value widget for each of the 2
    // secrets. They exist while the group is closed and are merely not visible, so finding them
    // doesn't prove they are shown.
    auto values = v.details()->findChildren<TrashValue*>();
    EXPECT_EQ(values.size(), 2);
    // Takes the first tool button found in the details; the check of its text makes sure that it
    // is the group's toggle.
    auto* toggle = v.details()->findChild<QToolButton*>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Secrets");
    EXPECT_FALSE(values[0]->isVisible()) << "the group starts closed";
    toggle->click();
    EXPECT_TRUE(values[0]->isVisible());
}

TEST_F(RecentlyDeletedViewTest, EmptyAsksThenShowsTheEmptyState) {
    addSecret("web", "A");
    addSecret("web", "B");
    window();
    model->deletionArea().deleteSecret(summary("web/A"));
    model->deletionArea().deleteSecret(summary("web/B"));
    auto& v = view();
    EXPECT_EQ(v.subtitleLabel()->text(), "2 items");
    ASSERT_TRUE(v.emptyButton()->isEnabled());
    v.emptyButton()->click();
    QMessageBox* box = v.confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Empty Recently Deleted?");
    // Cancelling must leave both entries in place and the button usable, so the second click opens
    // the question anew and its box is fetched again from the view.
    answer(box, "Cancel");
    EXPECT_EQ(model->library().trashEntries().size(), 2u);
    v.emptyButton()->click();
    answer(v.confirmation(), "Empty");
    EXPECT_TRUE(model->library().trashEntries().empty());
    ASSERT_NE(v.emptyState(), nullptr);
    EXPECT_EQ(v.emptyState()->titleLabel()->text(), "Recently Deleted Is Empty");
}

TEST_F(RecentlyDeletedViewTest, DeleteKeyAsksForTheSelectedRow) {
    addSecret("web", "A");
    window();
    model->deletionArea().deleteSecret(summary("web/A"));
    auto& v = view();
    v.select(model->deletionArea().trashRows()[0].id);
    // The key goes to the list widget, and leads to the same question as the Delete Now button,
    // with the row's title in it.
    QTest::keyClick(v.list(), Qt::Key_Delete);
    ASSERT_NE(v.confirmation(), nullptr);
    EXPECT_EQ(v.confirmation()->text(), "Delete A now?");
    answer(v.confirmation(), "Delete Now");
    EXPECT_TRUE(model->library().trashEntries().empty());
}

TEST_F(RecentlyDeletedViewTest, WhilePausedNothingChangesButValuesCanBeViewed) {
    addSecret("web", "A");
    window();
    model->deletionArea().deleteSecret(summary("web/A"));
    auto& v = view();
    v.select(model->deletionArea().trashRows()[0].id);
    // The pause begins with a row already selected, so the buttons must be disabled by the pause
    // itself and not by a lack of selection.
    model->onboardingArea().setAwaitingSync(true);
    settle();
    EXPECT_FALSE(v.restoreButton()->isEnabled());
    EXPECT_FALSE(v.deleteNowButton()->isEnabled());
    EXPECT_FALSE(v.emptyButton()->isEnabled());
    QMenu* menu = v.contextMenuFor(v.rows()->index(0));
    // Separators are actions too and may report themselves as enabled, so they are left out of the
    // check.
    for (QAction* action : menu->actions())
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator());
    delete menu;
    QTest::keyClick(v.list(), Qt::Key_Delete);
    // The key must respect the pause by itself, as it doesn't pass through the disabled button. No
    // question may even open.
    EXPECT_EQ(v.confirmation(), nullptr);
    auto* value = v.details()->findChild<TrashValue*>();
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->revealButton()->isEnabled());
}

TEST_F(RecentlyDeletedViewTest, AKeptValueIsRevealedAfterAskingAndHiddenOnLock) {
    addSecret("web", "A");
    window();
    model->deletionArea().deleteSecret(summary("web/A"));
    auto& v = view();
    v.select(model->deletionArea().trashRows()[0].id);
    auto* value = v.details()->findChild<TrashValue*>();
    ASSERT_NE(value, nullptr);
    // The mask is 12 bullets whatever the value; "value of A" has 10 characters, so the mask
    // doesn't give away its length.
    EXPECT_EQ(value->valueLabel()->text(), QString(12, QChar(0x2022)));
    EXPECT_EQ(value->revealButton()->accessibleName(), "Reveal");

    // A refused request must leave the value masked, and a later accepted one must still work on
    // the same widget.
    authenticator->answer = false;
    value->revealButton()->click();
    EXPECT_FALSE(value->isRevealed());
    authenticator->answer = true;
    value->revealButton()->click();
    ASSERT_TRUE(value->isRevealed());
    EXPECT_EQ(value->revealedView()->toPlainText(), "value of A");
    // A kept value is read, never typed into or cut.
    QTest::keyClicks(value->revealedView(), "typed");
    value->revealedView()->selectAll();
    QTest::keySequence(value->revealedView(), QKeySequence::Cut);
    EXPECT_EQ(value->revealedView()->toPlainText(), "value of A");
    EXPECT_TRUE(value->valueLabel()->isHidden());
    EXPECT_EQ(value->revealButton()->accessibleName(), "Hide Value");
    EXPECT_EQ(kit::HoverTip::of(value->revealButton()), "Hide");
    ASSERT_FALSE(authenticator->reasons.empty());
    EXPECT_EQ(authenticator->reasons.back(), "reveal A");

    // Locking has to clear the text from the revealed view as well as bring back the mask; a
    // widget that was merely hidden would still hold the value.
    model->editingArea().unlocker().lock();
    EXPECT_FALSE(value->isRevealed());
    EXPECT_EQ(value->valueLabel()->text(), QString(12, QChar(0x2022)));
    EXPECT_TRUE(value->revealedView()->toPlainText().isEmpty());

    // Copying comes after the lock, with the value masked. It asks under its own reason, "copy A",
    // marks the clipboard content as concealed and leaves the mask in place.
    value->copyButton()->click();
    settle();
    EXPECT_EQ(clipboard->text(), std::optional<QString>("value of A"));
    EXPECT_TRUE(clipboard->concealed());
    EXPECT_EQ(authenticator->reasons.back(), "copy A");
    EXPECT_FALSE(value->isRevealed()) << "copying doesn't reveal";
}

TEST_F(RecentlyDeletedViewTest, AKeptFileIsNamedAndOffersNothingElse) {
    addProject("web");
    SecretMetadata file;
    file.kind = SecretKind::file;
    file.filename = "cert.pem";
    // Added straight to the memory store so that it carries the file metadata, with its project
    // made beforehand.
    memory->addSecret({"web", "CERT", toBytes("----"), file});
    window();
    model->deletionArea().deleteSecret(summary("web/CERT"));
    auto& v = view();
    v.select(model->deletionArea().trashRows()[0].id);
    auto* value = v.details()->findChild<TrashValue*>();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->valueLabel()->text(), "File cert.pem");
    // For a file the two buttons don't exist at all, so code that uses these accessors has to
    // allow for null.
    EXPECT_EQ(value->revealButton(), nullptr);
    EXPECT_EQ(value->copyButton(), nullptr);
}

} // namespace
} // namespace orrindel::testing
