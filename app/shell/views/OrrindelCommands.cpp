/*
 * Builds the menu bar of one window and keeps its items in step with the model and with what the
 * focused part offers. The constructor files each action in actions_ under its Item, where
 * refresh() looks it up to enable or disable it. refresh() runs directly when a menu opens and
 * just before a key press is matched to a shortcut; changes of the model, the focus and the
 * updater ask for it through scheduleRefresh(). Sort and export entries depend on the selected
 * project, so they are built only as their menu opens.
 */
#include "app/shell/views/OrrindelCommands.h"

#include "app/application/AppModel.h"
#include "app/common/FollowModel.h"
#include "app/editing/EditingModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/main/SortOptions.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/BuildInfo.h"
#include "app/shell/SetupAgain.h"
#include "app/shell/SupportMail.h"
#include "app/shell/UpdateController.h"
#include "app/shell/UserShell.h"
#include "app/shell/views/CommandFocus.h"
#include "app/shell/views/FirstMenuKey.h"
#include "app/shell/views/FocusedValue.h"
#include "app/shell/views/QuitReachesModals.h"
#include "app/shell/views/TextFieldCommands.h"
#include "app/transfer/ImportModel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QUndoStack>

#include <optional>
#include <tuple>
#include <utility>

namespace orrindel {

namespace {

using Name = FocusedValue::Name;

bool published(Name name) {
    return FocusedValue::current(name) != nullptr;
}

// What a focused part offers in place of an Edit item away from a text field: Copy and Select
// All (the secret list's: its selected names, all its rows).
std::optional<Name> partsOwn(TextFieldCommands::Command command) {
    switch (command) {
    case TextFieldCommands::Command::copy:
        return Name::copy;
    case TextFieldCommands::Command::selectAll:
        return Name::selectAll;
    default:
        // Cut and Paste have no counterpart away from a text field, so canRunEditItem disables
        // them there.
        return std::nullopt;
    }
}

// An Edit item acts on the focused text field; away from one, on what the focused part offers.
bool canRunEditItem(QWidget* window, TextFieldCommands::Command command) {
    // A focused field decides alone: when it can't run the command, the item is off, even if
    // another part offers an action of its own.
    if (QWidget* field = TextFieldCommands::focusedField(window))
        return TextFieldCommands::canRun(field, command);
    const auto own = partsOwn(command);
    return own && published(*own);
}

void runEditItem(QWidget* window, TextFieldCommands::Command command) {
    // The field comes first here as in canRunEditItem, so an item runs the same thing it was
    // enabled for.
    if (QWidget* field = TextFieldCommands::focusedField(window)) {
        TextFieldCommands::run(field, command);
        return;
    }
    // The offer is looked up again, since it may have gone since the last refresh; then nothing
    // happens. The first call fetches the action, the second runs it.
    if (const auto own = partsOwn(command))
        if (FocusedValue* value = FocusedValue::current(*own))
            value->action()();
}

// A menu's title as it shows: its mnemonic's marker left out ("&&" shows as "&").
QString shownTitle(const QString& title) {
    QString shown;
    for (qsizetype at = 0; at < title.size(); ++at) {
        // A marker is skipped and the character after it kept: "&File" gives "File", "Se&tup"
        // gives "Setup", and "&&" gives one "&". A lone "&" at the very end has nothing to mark
        // and stays.
        if (title.at(at) == QLatin1Char('&') && at + 1 < title.size())
            ++at;
        shown += title.at(at);
    }
    return shown;
}

} // namespace

OrrindelCommands::OrrindelCommands(Setup setup, QWidget* window)
    : QObject(window), setup_(std::move(setup)), window_(window), menuBar_(new QMenuBar(window)) {
    if (window->layout())
        window->layout()->setMenuBar(menuBar_);
    // The menu bar takes the focus while a menu is open from the keyboard; the items still act on
    // what the user was in.
    new CommandFocus(window);
    // Taken from setup_, since the parameter has been moved from by now. The items' lambdas hold
    // this reference, so the model has to outlive them.
    AppModel& model = setup_.model;

    QMenu* file = menuBar_->addMenu(QStringLiteral("&File"));
    add(file, Item::newSecret, QStringLiteral("New Secret…"), QKeySequence(Qt::CTRL | Qt::Key_N),
        [&model] { model.sheets().setShowingAddSecret(true); });
    add(file, Item::importEnv, QStringLiteral("Import .env…"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
        [&model] { model.importArea().setShowingImport(true); });
    file->addSeparator();
    add(file, Item::save, QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [] {
        if (FocusedValue* save = FocusedValue::current(Name::saveSecret))
            save->action()();
    });
    file->addSeparator();
    add(file, Item::settings, QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
        [this] { setup_.openWindow("settings"); });
    file->addSeparator();
    add(file, Item::quit, QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
        if (setup_.quit)
            setup_.quit();
    });
    new QuitReachesModals(actions_[Item::quit], window);

    // The window's own undo stack, when it keeps one (the main window: the last deletion).
    if (auto* stack = window->findChild<QUndoStack*>())
        addEditMenu(stack);

    QMenu* view = menuBar_->addMenu(QStringLiteral("&View"));
    sortMenu_ = view->addMenu(QStringLiteral("Sort By"));
    // A submenu is enabled and disabled through its menu action, so that is what refresh() finds
    // under sortBy. It doesn't go through add(), as choosing it runs nothing.
    actions_[Item::sortBy] = sortMenu_->menuAction();
    // Connected before the loop below connects refresh() to every menu, and Qt calls slots in the
    // order of connection: the menu is filled first, and refresh() then empties it only if sorting
    // isn't possible.
    connect(sortMenu_, &QMenu::aboutToShow, this, &OrrindelCommands::fillSortMenu);

    secrets_ = menuBar_->addMenu(QStringLiteral("&Secrets"));
    add(secrets_, Item::newProject, QStringLiteral("New Project…"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
        [&model] { model.sheets().setShowingNewProject(true); });
    // The selected project's export items follow New Project, filled in as the menu opens.
    exportMenu_ = secrets_;
    // Two separators mark the place of the export items, and fillExportItems replaces whatever
    // lies between them. The first is hidden, so only one line shows between these items and Copy
    // Name.
    exportStart_ = secrets_->addSeparator();
    exportStart_->setVisible(false);
    exportEnd_ = secrets_->addSeparator();
    connect(secrets_, &QMenu::aboutToShow, this, &OrrindelCommands::fillExportItems);
    add(secrets_, Item::copyName, QStringLiteral("Copy Name"), {}, [this] { copyName(); });
    add(secrets_, Item::copyValue, QStringLiteral("Copy Value"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { copyValue(); });
    add(secrets_, Item::editSecret, QStringLiteral("Edit Secret"),
        QKeySequence(Qt::CTRL | Qt::Key_E), [] {
            if (FocusedValue* edit = FocusedValue::current(Name::editSecret))
                edit->action()();
        });
    add(secrets_, Item::reveal, QStringLiteral("Reveal"), QKeySequence(Qt::CTRL | Qt::Key_R), [] {
        if (FocusedValue* reveal = FocusedValue::current(Name::revealSecret))
            reveal->action()();
    });
    secrets_->addSeparator();
    add(secrets_, Item::deleteSecret, QStringLiteral("Delete…"),
        QKeySequence(Qt::CTRL | Qt::Key_Backspace), [] {
            if (FocusedValue* remove = FocusedValue::current(Name::deleteSelectedSecret))
                remove->action()();
        });
    secrets_->addSeparator();
    add(secrets_, Item::lock, QStringLiteral("Lock"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
        [&model] { model.editingArea().unlocker().lock(); });

    QMenu* setupMenu = menuBar_->addMenu(QStringLiteral("Se&tup"));
    // The three items below exist only when the setup gives a function for them. refresh() passes
    // over the ones left out.
    if (setup_.installCommand)
        add(setupMenu, Item::installCommand, QStringLiteral("Install kelto Command"), {}, [this] {
            // The shell is looked up when the item is chosen, not when the menu is built.
            runSetupItem([this] {
                auto shell = setup_.loginShell ? setup_.loginShell() : currentLoginShell();
                setup_.installCommand(setup_.model, shell);
            });
        });
    if (setup_.addAgentInstructions)
        add(setupMenu, Item::addToAgents, QStringLiteral("Add to My Agents Automatically…"), {},
            [this] { runSetupItem([this] { setup_.addAgentInstructions(setup_.model); }); });
    if (setup_.copySetupPrompt)
        add(setupMenu, Item::copySetupPrompt, QStringLiteral("Copy Setup Prompt for Other Agents"),
            {}, [this] { runSetupItem([this] { setup_.copySetupPrompt(setup_.model); }); });
    // With none of the optional items above, a separator would stand at the top of the menu.
    if (!setupMenu->isEmpty())
        setupMenu->addSeparator();
    add(setupMenu, Item::showSetupAgain, QStringLiteral("Show Setup Again"), {},
        [this] { showSetupAgain(setup_.model, setup_.openWindow); });

    QMenu* windowMenu = menuBar_->addMenu(QStringLiteral("&Window"));
    add(windowMenu, Item::mainWindow, QStringLiteral("Orrindel"),
        QKeySequence(Qt::CTRL | Qt::Key_0),
        [this] { setup_.openWindow(setup_.model.showsOnboarding() ? "setup" : "main"); });
    windowMenu->addSeparator();

    QMenu* help = menuBar_->addMenu(QStringLiteral("&Help"));
    // Without an updater the item is never made, and the enable call for it in refresh() does
    // nothing.
    if (setup_.updates.hasUpdater()) {
        add(help, Item::checkForUpdates, QStringLiteral("Check for Updates…"), {},
            [this] { setup_.updates.checkForUpdates(); });
        connect(&setup_.updates, &UpdateController::canCheckChanged, this,
                &OrrindelCommands::scheduleRefresh);
    }
    // A link that can't be opened is answered with an alert, so the choice doesn't end in silence.
    add(help, Item::contactSupport, QStringLiteral("Contact Support…"), {}, [this] {
        const QUrl link = supportMailURL(displayVersion(), systemVersionText());
        const bool opened =
            setup_.openLink ? setup_.openLink(link) : QDesktopServices::openUrl(link);
        if (!opened)
            setup_.model.setAlert(AppAlert::make({}, noMailAppText().toStdString()));
    });

    // findChildren also reaches submenus, so Sort By is included. The loop has to come after the
    // last addMenu: a menu added later would open with stale items and no accessible name.
    for (QMenu* menu : menuBar_->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, &OrrindelCommands::refresh);
        // A screen reader names an open menu before its item: by its title, as it reads.
        menu->setAccessibleName(shownTitle(menu->title()));
    }
    // F10 opens the first menu, as in the desktop's other applications; the arrow keys go on
    // from there.
    auto* openMenus =
        new QShortcut(QKeySequence(Qt::Key_F10), window, nullptr, nullptr, Qt::WindowShortcut);
    connect(openMenus, &QShortcut::activated, menuBar_, [this] { openFirstMenu(*menuBar_); });
    followModel(model, this, [this] { scheduleRefresh(); });
    connect(&model.fileChangesArea(), &FileChangesModel::changed, this,
            &OrrindelCommands::scheduleRefresh);
    connect(qApp, &QApplication::focusChanged, this, &OrrindelCommands::scheduleRefresh);
    // A key press looks for its shortcut after this event: the rules are brought up to date
    // first, so a part that began to offer an action a moment ago is heard.
    qApp->installEventFilter(this);
    // Sets the first state of the items, which addAction leaves enabled whatever the model says.
    refresh();
}

// Refreshes at once instead of through scheduleRefresh(), because the shortcut is matched right
// after this event and a disabled action doesn't answer its key. Only widgets of this window
// count; the isWidgetType test is what makes the cast valid. The event itself goes on unchanged.
bool OrrindelCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_)
        refresh();
    return QObject::eventFilter(watched, event);
}

// Makes an item and files it under `item`. An empty `shortcut` leaves it without a key. The window
// context keeps a key to the window it was pressed in, as more than one window carries these
// menus.
QAction* OrrindelCommands::add(QMenu* menu, Item item, const QString& title,
                               const QKeySequence& shortcut, std::function<void()> run) {
    QAction* action = menu->addAction(title);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    actions_[item] = action;
    return action;
}

// The undo stack itself enables its two actions and words them by its state, which is why
// refresh() leaves undo and redo alone. They are filed in actions_ all the same, so action() finds
// them.
void OrrindelCommands::addEditMenu(QUndoStack* stack) {
    QMenu* edit = menuBar_->addMenu(QStringLiteral("&Edit"));
    QAction* undo = stack->createUndoAction(edit, QStringLiteral("Undo"));
    QAction* redo = stack->createRedoAction(edit, QStringLiteral("Redo"));
    for (auto [item, action, key] : {std::tuple{Item::undo, undo, QKeySequence::Undo},
                                     std::tuple{Item::redo, redo, QKeySequence::Redo}}) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        edit->addAction(action);
        actions_[item] = action;
    }
    edit->addSeparator();
    using TextFieldCommands::Command;
    const std::tuple<Item, QString, Command> fieldItems[] = {
        {Item::cut, QStringLiteral("Cut"), Command::cut},
        {Item::copy, QStringLiteral("Copy"), Command::copy},
        {Item::paste, QStringLiteral("Paste"), Command::paste},
        {Item::selectAll, QStringLiteral("Select All"), Command::selectAll},
    };
    for (const auto& [item, title, command] : fieldItems) {
        // No key is passed to add(), which would give it the context of the whole window and take
        // it from the focused widget.
        QAction* action =
            add(edit, item, title, {}, [this, command] { runEditItem(window_, command); });
        // The keys stay the focused widget's own (a field's, the secret list's Copy and Select
        // All): the menu shows them, and only the open menu answers them itself.
        action->setShortcut(TextFieldCommands::keyOf(command));
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

// Gives null for an item this window or its setup doesn't have, such as undo in a window without
// an undo stack. Callers check for that, except for reveal and sortBy, which the constructor
// always files.
QAction* OrrindelCommands::action(Item item) const {
    auto found = actions_.find(item);
    return found == actions_.end() ? nullptr : found->second;
}

void OrrindelCommands::scheduleRefresh() {
    refreshLater_.request();
}

// Empty during onboarding, in the recently deleted list, while a filter is on, and when no project
// is selected. refresh() and fillSortMenu() share this rule, so Sort By is never enabled without a
// project to sort.
std::optional<std::string> OrrindelCommands::sortableProject() const {
    const AppModel& model = setup_.model;
    if (model.showsOnboarding() || model.selection().showsRecentlyDeleted() ||
        model.selection().isFiltering())
        return std::nullopt;
    return model.selection().selectedProject();
}

// With `value` false this asks about the name, which can be copied for a secret of any kind; with
// true, about the value, which has to be text. For a selected secret of another kind, Copy Name is
// on and Copy Value off. A true result also means that selectedSummary() holds something, which
// copyName and copyValue rely on.
bool OrrindelCommands::canCopySelected(bool value) const {
    const AppModel& model = setup_.model;
    if (model.selection().detailHasUnsavedChanges() || model.showsOnboarding())
        return false;
    auto summary = model.selection().selectedSummary();
    if (!summary)
        return false;
    return !value || summary->metadata.kind == SecretKind::text;
}

// Runs at every menu opening and shortcut key press, so repeating it must change nothing. That is
// why the connections to the active window's values are unique ones: plain ones would pile up, and
// a single change would then ask for many refreshes.
void OrrindelCommands::refresh() {
    const AppModel& model = setup_.model;
    const bool onboarding = model.showsOnboarding();
    const bool paused = model.changesArePaused();
    auto enable = [this](Item item, bool on) {
        if (QAction* a = action(item))
            a->setEnabled(on);
    };
    // Follow what the frontmost window offers, also when it changes without a focus change.
    if (QWidget* active = QApplication::activeWindow())
        for (FocusedValue* value : active->findChildren<FocusedValue*>())
            connect(value, &FocusedValue::changed, this, &OrrindelCommands::scheduleRefresh,
                    Qt::UniqueConnection);

    enable(Item::checkForUpdates, setup_.updates.canCheck());
    enable(Item::newSecret,
           !onboarding && model.selection().selectedProject() && model.canShowAddSecretSheet());
    enable(Item::importEnv, !onboarding && model.canShowImportSheet());
    // Save, Sort By and Delete also go off while changes are paused. Edit Secret and Reveal don't
    // look at the pause.
    enable(Item::save, !onboarding && published(Name::saveSecret) && !paused);
    enable(Item::sortBy, sortableProject() && !paused);
    enable(Item::newProject, !onboarding && model.canShowNewProjectSheet());
    enable(Item::copyName, canCopySelected(false));
    enable(Item::copyValue, canCopySelected(true));
    enable(Item::editSecret, !onboarding && published(Name::editSecret));
    FocusedValue* reveal = FocusedValue::current(Name::revealSecret);
    enable(Item::reveal, !onboarding && reveal);
    // The one item works both ways, with the same key: it reads Hide while the value is revealed,
    // and Reveal otherwise, also when nothing offers it.
    action(Item::reveal)
        ->setText(reveal && reveal->isRevealed() ? QStringLiteral("Hide")
                                                 : QStringLiteral("Reveal"));
    enable(Item::deleteSecret, !onboarding && published(Name::deleteSelectedSecret) && !paused);
    for (Item item : {Item::installCommand, Item::addToAgents, Item::copySetupPrompt})
        enable(item, !model.hasSheetOpen());
    enable(Item::showSetupAgain, setupAgainRow(model).enabled);
    using TextFieldCommands::Command;
    for (auto [item, command] :
         {std::pair{Item::cut, Command::cut}, std::pair{Item::copy, Command::copy},
          std::pair{Item::paste, Command::paste}, std::pair{Item::selectAll, Command::selectAll}})
        enable(item, canRunEditItem(window_, command));
    // Has to follow the enable call for sortBy above, whose result it reads. Entries filled in for
    // an earlier project would otherwise stay in the menu.
    if (!action(Item::sortBy)->isEnabled())
        sortMenu_->clear();
}

// Starts from an empty menu each time, or the entries would double at the second opening. The
// conditions are those by which refresh() enables the item.
void OrrindelCommands::fillSortMenu() {
    sortMenu_->clear();
    auto project = sortableProject();
    if (!project || setup_.model.changesArePaused())
        return;
    SortOptions::fill(*sortMenu_, setup_.model, *project);
}

void OrrindelCommands::fillExportItems() {
    if (!setup_.exportItems)
        return;
    // Walks a copy of the list, as removeAction changes the menu's own.
    const auto actions = exportMenu_->actions();
    bool between = false;
    for (QAction* each : actions) {
        if (each == exportEnd_)
            break;
        // Tested before the flag is set, so the starting separator stays. With New Project, start,
        // A, B, end in the menu, the flag turns on at start, A and B go, and the walk stops at
        // end.
        if (between) {
            exportMenu_->removeAction(each);
            // removeAction only takes the action off the menu. Without this it would live on as
            // the menu's child, and more would gather at each opening.
            each->deleteLater();
        }
        if (each == exportStart_)
            between = true;
    }
    QMenu items;
    setup_.exportItems(&items, setup_.model, setup_.model.selection().selectedProject());
    for (QAction* each : items.actions()) {
        // The local menu deletes its children as this method returns, so each action is handed to
        // the lasting menu first. Inserting each one before the same end separator keeps their
        // order.
        each->setParent(exportMenu_);
        exportMenu_->insertAction(exportEnd_, each);
    }
}

void OrrindelCommands::copyName() {
    // The state may have changed since the item was enabled, and the summary below is dereferenced
    // without a test of its own.
    if (!canCopySelected(false))
        return;
    // One name goes on the clipboard as ordinary text, marked as copied in the list.
    setup_.model.editingArea().copyNames({*setup_.model.selection().selectedSummary()});
}

void OrrindelCommands::copyValue() {
    if (!canCopySelected(true))
        return;
    // Copied now, so the value copied is that of the secret selected when the item was chosen,
    // even if the selection moves before the timer fires.
    SecretSummary summary = *setup_.model.selection().selectedSummary();
    QPointer<AppModel> model = &setup_.model;
    // Waits until control is back in the event loop, so the copy starts after the menu item's own
    // handling has ended. With this object as context the call is dropped if the window goes
    // first, and the QPointer covers a model that has gone.
    QTimer::singleShot(0, this, [model, summary] {
        if (model)
            model->editingArea().copyValue(summary, [](bool) {});
    });
}

void OrrindelCommands::runSetupItem(const std::function<void()>& flow) {
    // The flow comes first, so the snapshot takes in what it has changed by the time it returns.
    flow();
    setup_.model.onboardingArea().refreshOnboardingSnapshot();
}

} // namespace orrindel
