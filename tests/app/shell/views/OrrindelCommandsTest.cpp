// The menus' enabling rules and keyboard commands, driven by pressing the keys in a shown,
// active window over the model and its fakes.

#include "app/shell/views/OrrindelCommands.h"
#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"
#include "app/main/WindowUndo.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/FocusedValue.h"
#include "app/transfer/ImportModel.h"
#include "tests/app/support/ModelFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

namespace orrindel {
namespace {

using Item = OrrindelCommands::Item;
using Name = FocusedValue::Name;

// Handling one event can post others, such as focus changes or queued updates, so a single pass
// may not reach the end of the chain. The rounds don't wait for time to pass: each handles what is
// pending and returns.
void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Puts the commands on a real window over a loaded model with two secrets in "web", the text
// secret API_KEY and the file secret CERT_PEM. The callbacks handed to the commands only record
// that they were called, so the tests read counters and lists instead of causing outside effects.
class OrrindelCommandsTest : public testing::ModelFixture {
  protected:
    void SetUp() override {
        // Written before loadedModel(), so that the model comes up with setup done; otherwise the
        // setup rules would disable most of the items under test.
        settings->setText(QStringLiteral("onboardingState"), QStringLiteral("finished"));
        store->createProject("web");
        store->addSecret({"web", "API_KEY", {'v'}, {}});
        SecretMetadata file;
        // The kind is what separates the two secrets: the value of a file secret can't be copied
        // from the menu.
        file.kind = SecretKind::file;
        store->addSecret({"web", "CERT_PEM", {'p'}, file});
        loadedModel();
        model->selection().setSidebarSelection(SidebarItem::project("web"));

        // Built without anything to update from, which leaves updates off, so the menus have no
        // item for them.
        updates = std::make_unique<UpdateController>(std::nullopt, std::nullopt, false,
                                                     UpdateController::MakeUpdater());
        auto* layout = new QVBoxLayout(&window);
        // A plain line edit takes the place of the list of secrets; the tests need it only as
        // something that can hold the focus.
        list = new QLineEdit(&window);
        layout->addWidget(list);
        commands = new OrrindelCommands(
            OrrindelCommands::Setup{
                .model = *model,
                .updates = *updates,
                .openWindow = [this](const std::string& id) { opened.push_back(id); },
                .quit = [this] { ++quits; },
                .openLink =
                    [this](const QUrl& link) {
                        // The link is recorded even when linksOpen is false, so a test can see
                        // both the attempt and the reaction to its failure.
                        links.push_back(link);
                        return linksOpen;
                    },
                .loginShell = [] { return std::optional<std::string>("/bin/zsh"); },
                .installCommand =
                    [this](AppModel&, const std::optional<std::string>& shell) {
                        installedFor = shell;
                    },
                .addAgentInstructions = [this](AppModel&) { ++agentRuns; },
                .copySetupPrompt = [this](AppModel&) { ++promptCopies; },
            },
            &window);
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        // Shortcuts work only in the active window, so no test may press a key before this has
        // succeeded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        settle();
    }

    QAction* item(Item which) { return commands->action(which); }
    // Lets queued model changes arrive first and then recomputes the items, so the result reflects
    // the state the test has just set. An item that doesn't exist is null and must not be asked
    // about here.
    bool enabled(Item which) {
        settle();
        commands->refresh();
        return item(which)->isEnabled();
    }
    // Settles before the key, so that the shortcut meets up-to-date items, and after it, so that
    // its effects are in place when the test goes on.
    void press(QKeyCombination keys) {
        settle();
        QTest::keyClick(&window, keys.key(), keys.keyboardModifiers());
        settle();
    }
    // Offers what the secret editor offers for its window.
    void publishEditor() {
        // Save, Edit and Reveal are offered for the whole window, while Delete is tied to the list
        // and holds only while that has the focus.
        new FocusedValue(Name::saveSecret, FocusedValue::Scope::window, &window,
                         [this] { ++saves; });
        new FocusedValue(Name::editSecret, FocusedValue::Scope::window, &window,
                         [this] { ++edits; });
        // Made without an action, which is added in the next step because it has to call back into
        // this same object.
        reveal = new FocusedValue(Name::revealSecret, FocusedValue::Scope::window, &window);
        reveal->setAction([this] { reveal->setRevealed(!reveal->isRevealed()); });
        new FocusedValue(Name::deleteSelectedSecret, FocusedValue::Scope::focus, list,
                         [this] { ++deletes; });
    }

    QWidget window;
    QLineEdit* list = nullptr;
    std::unique_ptr<UpdateController> updates;
    OrrindelCommands* commands = nullptr;
    // Null until publishEditor() has run.
    FocusedValue* reveal = nullptr;
    std::vector<std::string> opened;
    std::vector<QUrl> links;
    // Whether a handler takes the links.
    bool linksOpen = true;
    std::optional<std::string> installedFor;
    int quits = 0, saves = 0, edits = 0, deletes = 0, agentRuns = 0, promptCopies = 0;
};

TEST_F(OrrindelCommandsTest, WhileSetupShowsOnlyTheListedItemsStayEnabled) {
    publishEditor();
    // With one text secret selected and the editor's offers published, items such as Copy Value
    // and Save would be enabled, so it is setup alone that turns them off below.
    model->selection().setSelectedSecretIDs({"web/API_KEY"});
    model->onboardingArea().setShowsOnboarding(true);
    for (Item on : {Item::contactSupport, Item::lock, Item::mainWindow, Item::installCommand,
                    Item::addToAgents, Item::copySetupPrompt})
        EXPECT_TRUE(enabled(on)) << item(on)->text().toStdString();
    for (Item off : {Item::newSecret, Item::importEnv, Item::save, Item::sortBy, Item::newProject,
                     Item::copyName, Item::copyValue, Item::editSecret, Item::reveal,
                     Item::deleteSecret, Item::showSetupAgain})
        EXPECT_FALSE(enabled(off)) << item(off)->text().toStdString();

    // The same key opens "main" once setup is out of the way, as the test of the shortcuts shows.
    press(Qt::CTRL | Qt::Key_0);
    EXPECT_EQ(opened, std::vector<std::string>{"setup"});
}

TEST_F(OrrindelCommandsTest, TheFirstSetupItemsWaitWhileASheetIsOpen) {
    // Setting the flag is enough to count as an open sheet; no sheet is built.
    model->sheets().setShowingNewProject(true);
    EXPECT_FALSE(enabled(Item::installCommand));
    EXPECT_FALSE(enabled(Item::copySetupPrompt));
    model->sheets().setShowingNewProject(false);
    EXPECT_TRUE(enabled(Item::installCommand));
    EXPECT_TRUE(enabled(Item::addToAgents));
    item(Item::installCommand)->trigger();
    // The shell comes from the loginShell callback, which shows that the item passes its result on
    // to the installer.
    EXPECT_EQ(installedFor, "/bin/zsh");
    item(Item::addToAgents)->trigger();
    item(Item::copySetupPrompt)->trigger();
    EXPECT_EQ(agentRuns, 1);
    EXPECT_EQ(promptCopies, 1);
}

TEST_F(OrrindelCommandsTest, WhilePausedSaveDeleteAndSortByAreDisabled) {
    publishEditor();
    // Establishes that the three items are enabled first, so that the pause is what disables them.
    EXPECT_TRUE(enabled(Item::save));
    EXPECT_TRUE(enabled(Item::deleteSecret));
    EXPECT_TRUE(enabled(Item::sortBy));
    model->onboardingArea().setAwaitingSync(true);
    EXPECT_FALSE(enabled(Item::save));
    EXPECT_FALSE(enabled(Item::deleteSecret));
    EXPECT_FALSE(enabled(Item::sortBy));
    // The submenu is emptied as well as disabled, so no sort entry is left that could still be
    // triggered.
    EXPECT_TRUE(item(Item::sortBy)->menu()->isEmpty());
    // The shortcut must be dead too, not just the item greyed out.
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(saves, 0);
}

TEST_F(OrrindelCommandsTest, AFileSecretCanHaveItsNameCopiedButNotItsValue) {
    model->selection().setSelectedSecretIDs({"web/CERT_PEM"});
    EXPECT_TRUE(enabled(Item::copyName));
    EXPECT_FALSE(enabled(Item::copyValue));
    model->selection().setSelectedSecretIDs({"web/API_KEY"});
    EXPECT_TRUE(enabled(Item::copyValue));
    // Two secrets are selected, so even the name, which a file secret allows on its own, can't be
    // copied.
    model->selection().setSelectedSecretIDs({"web/API_KEY", "web/CERT_PEM"});
    EXPECT_FALSE(enabled(Item::copyName)) << "only one selected secret is copied";
    model->selection().setSelectedSecretIDs({"web/API_KEY"});
    // The selection is back to a single text secret, so the unsaved changes are the only thing
    // left that can disable the item.
    model->selection().setDetailHasUnsavedChanges(true);
    EXPECT_FALSE(enabled(Item::copyName));
}

TEST_F(OrrindelCommandsTest, CopyNameIsPlainTextAndCopyValueIsConcealed) {
    model->selection().setSelectedSecretIDs({"web/API_KEY"});
    ASSERT_TRUE(enabled(Item::copyName));
    item(Item::copyName)->trigger();
    EXPECT_EQ(clipboard->text(), "API_KEY");
    EXPECT_FALSE(clipboard->concealed());
    // The model remembers which secret's name was copied, by an id made of project and name.
    EXPECT_EQ(model->editingArea().copiedNameID(), "web/API_KEY");

    // This time the copy goes through the keyboard and replaces the name on the clipboard with the
    // value "v", which must be marked as concealed.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    EXPECT_EQ(clipboard->text(), "v");
    EXPECT_TRUE(clipboard->concealed());
}

TEST_F(OrrindelCommandsTest, TheRevealItemReadsHideWhileAValueIsRevealed) {
    publishEditor();
    EXPECT_TRUE(enabled(Item::reveal));
    EXPECT_EQ(item(Item::reveal)->text(), "Reveal");
    press(Qt::CTRL | Qt::Key_R);
    // The key runs the action set in publishEditor(), which flips the revealed state, and the
    // item's text has to follow it in both directions.
    EXPECT_TRUE(reveal->isRevealed());
    EXPECT_EQ(item(Item::reveal)->text(), "Hide");
    press(Qt::CTRL | Qt::Key_R);
    EXPECT_FALSE(reveal->isRevealed());
    EXPECT_EQ(item(Item::reveal)->text(), "Reveal");
}

TEST_F(OrrindelCommandsTest, EachShortcutTriggersItsItem) {
    publishEditor();
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(saves, 1);
    press(Qt::CTRL | Qt::Key_E);
    EXPECT_EQ(edits, 1);
    // Works because SetUp() left the focus on the list, which Delete is tied to.
    press(Qt::CTRL | Qt::Key_Backspace);
    EXPECT_EQ(deletes, 1);

    press(Qt::CTRL | Qt::Key_N);
    EXPECT_TRUE(model->sheets().showingAddSecret());
    EXPECT_EQ(model->sheets().addSecretProject(), "web");
    // Each sheet is closed again, so that the next shortcut starts from a window with nothing open
    // over it.
    model->sheets().setShowingAddSecret(false);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_I);
    EXPECT_TRUE(model->importArea().showingImport());
    model->importArea().setShowingImport(false);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
    EXPECT_TRUE(model->sheets().showingNewProject());
    model->sheets().setShowingNewProject(false);

    // Unlocks first, as the lock shortcut would otherwise have nothing to change and the check
    // after it would prove nothing.
    authenticator->answer = true;
    model->editingArea().unlocker().authenticate("reveal API_KEY", [](bool) {});
    ASSERT_TRUE(model->editingArea().unlocker().isUnlocked());
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    EXPECT_FALSE(model->editingArea().unlocker().isUnlocked());

    press(Qt::CTRL | Qt::Key_0);
    press(Qt::CTRL | Qt::Key_Comma);
    // Both windows are recorded in the order of the key presses, and nothing pressed earlier in
    // this test may have opened one.
    EXPECT_EQ(opened, (std::vector<std::string>{"main", "settings"}));
    press(Qt::CTRL | Qt::Key_Q);
    EXPECT_EQ(quits, 1);
}

TEST_F(OrrindelCommandsTest, DeleteIsOfferedOnlyWhileTheListHasTheFocus) {
    publishEditor();
    auto* other = new QLineEdit(&window);
    window.layout()->addWidget(other);
    // A child added to a window that is already on screen starts out hidden, and a hidden widget
    // can't take the focus, so it is shown before setFocus().
    other->show();
    other->setFocus();
    EXPECT_FALSE(enabled(Item::deleteSecret));
    press(Qt::CTRL | Qt::Key_Backspace);
    EXPECT_EQ(deletes, 0);
    // Returning the focus brings the item back without publishing anything again.
    list->setFocus();
    EXPECT_TRUE(enabled(Item::deleteSecret));
}

TEST_F(OrrindelCommandsTest, SortByHoldsTheProjectsSortOnlyWhileTheListIsUnfiltered) {
    ASSERT_TRUE(enabled(Item::sortBy));
    QMenu* sortBy = item(Item::sortBy)->menu();
    // Sends the signal that a menu gives just before it opens, so the entries can be read without
    // a popup on screen.
    emit sortBy->aboutToShow();
    QStringList titles;
    // Separators are actions too, with no text of interest, so they are left out of the
    // comparison.
    for (QAction* each : sortBy->actions())
        if (!each->isSeparator())
            titles << each->text();
    EXPECT_EQ(titles.join(','), "Manual,Name,Date Added,Last Modified,A to Z,Z to A");
    for (QAction* each : sortBy->actions())
        if (each->text() == "Date Added")
            each->trigger();
    // The choice is stored with the project itself, so it is looked up under "web" and must be set
    // before it is dereferenced.
    ASSERT_TRUE(model->library().projectMetadata().at("web").sort);
    EXPECT_EQ(*model->library().projectMetadata().at("web").sort,
              (SecretSort{SecretSort::Key::added, false}));

    model->selection().setSearch("API");
    EXPECT_FALSE(enabled(Item::sortBy));
    EXPECT_TRUE(sortBy->isEmpty());
    // The search is cleared first, so that showing Recently Deleted is the only reason left for
    // the item to be disabled.
    model->selection().setSearch("");
    model->selection().setShowsRecentlyDeleted(true);
    EXPECT_FALSE(enabled(Item::sortBy));
}

// A screen reader names an open menu before its item, by the name the menu bar shows.
TEST_F(OrrindelCommandsTest, EachMenuIsNamedByItsTitleAsItShows) {
    QStringList names;
    // The search goes through all levels, so the Sort By submenu is found along with the menus of
    // the bar itself.
    for (QMenu* menu : commands->menuBar()->findChildren<QMenu*>())
        names << QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name);
    for (const char* shown : {"File", "View", "Sort By", "Secrets", "Setup", "Window", "Help"})
        EXPECT_TRUE(names.contains(QLatin1String(shown)))
            << shown << " in " << names.join(", ").toStdString();
    // An ampersand in a menu title marks its access key, as "&File" does for F, and must not get
    // into the name that is read out.
    for (const QString& name : names)
        EXPECT_FALSE(name.contains(QLatin1Char('&'))) << name.toStdString();
}

TEST_F(OrrindelCommandsTest, NewSecretNeedsASelectedProject) {
    EXPECT_TRUE(enabled(Item::newSecret));
    // SetUp() selects "web", so the selection has to be taken away explicitly.
    model->selection().setSelectedProject(std::nullopt);
    EXPECT_FALSE(enabled(Item::newSecret));
}

TEST_F(OrrindelCommandsTest, WithUpdatesOffThereIsNoCheckForUpdatesItem) {
    // The item is left out altogether rather than disabled, so asking for it gives null. The loop
    // then makes sure that no other action carries its text.
    EXPECT_EQ(item(Item::checkForUpdates), nullptr);
    for (QAction* each : commands->menuBar()->findChildren<QAction*>())
        EXPECT_NE(each->text(), "Check for Updates…");
}

TEST_F(OrrindelCommandsTest, ContactSupportOpensTheMailLink) {
    item(Item::contactSupport)->trigger();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.front().scheme(), "mailto");
    // The query is percent-encoded inside the link, so it is decoded before the text is searched.
    EXPECT_TRUE(links.front().query(QUrl::FullyDecoded).contains("Orrindel"));
    EXPECT_FALSE(model->alert()) << "the mail app opened: nothing to say";
}

TEST_F(OrrindelCommandsTest, ContactSupportWithNoMailAppSaysSoInOneSentence) {
    // Makes the openLink callback report that nothing took the link.
    linksOpen = false;
    item(Item::contactSupport)->trigger();
    ASSERT_EQ(links.size(), 1u);
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "");
    // In a mailto link the path is the address, so the expected sentence is built from the link
    // that was tried and stays right if the address changes.
    EXPECT_EQ(model->alert()->message, "Orrindel couldn't open a mail app to write to " +
                                           links.front().path().toStdString() + ".");
}

} // namespace
} // namespace orrindel

namespace orrindel {
namespace {

TEST_F(OrrindelCommandsTest, EditUndoTakesBackTheLastDeletionWhereTheWindowKeepsUndo) {
    // The fixture's window has no WindowUndo, so its commands never make the item; the second
    // window below differs in just that.
    EXPECT_EQ(item(Item::undo), nullptr) << "a window without an undo stack has no Edit menu";
    QWidget main;
    new QVBoxLayout(&main);
    // Made before the commands, which have to find it on the window in order to offer Undo.
    new WindowUndo(*model, &main);
    // Only the model and the updates are given. The other callbacks stay empty, so this test must
    // not trigger items that need them.
    auto* menus =
        new OrrindelCommands(OrrindelCommands::Setup{.model = *model, .updates = *updates}, &main);
    main.resize(400, 300);
    main.show();
    main.activateWindow();
    // The fixture's window was active until now, and Ctrl+Z has to reach this one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.setFocus();

    // The first summary is API_KEY, which is where the name in the expected menu text comes from.
    model->deletionArea().deleteSecret(model->library().allSummaries().front());
    settle();
    QAction* undo = menus->action(Item::undo);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), "Undo Delete API_KEY");
    EXPECT_TRUE(undo->isEnabled());
    QTest::keyClick(&main, Qt::Key_Z, Qt::ControlModifier);
    settle();
    // Looks in the store beneath the model, so the secret has really been put back and not just
    // shown in the list again.
    EXPECT_TRUE(memory->secret("web", "API_KEY"));
    // The one deletion has been undone, so the same action stays in the menu but is disabled.
    EXPECT_FALSE(undo->isEnabled());
}

} // namespace
} // namespace orrindel
