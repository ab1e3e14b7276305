#include "app/shell/views/Scenes.h"

#include "app/application/AppModel.h"
#include "app/backups/views/BackupSheets.h"
#include "app/common/OpenBackupSettingsButton.h"
#include "app/common/WindowPresentations.h"
#include "app/editor/AddSecretSheet.h"
#include "app/editor/SecretDetail.h"
#include "app/filechanges/views/FileReviewSheets.h"
#include "app/main/BackupWarningBar.h"
#include "app/main/MainWindow.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SecretList.h"
#include "app/main/WindowConfirmations.h"
#include "app/onboarding/views/OnboardingView.h"
#include "app/onboarding/views/WaitPage.h"
#include "app/shell/views/CloseGuard.h"
#include "app/shell/views/FocusedValue.h"
#include "app/shell/views/FollowsSetup.h"
#include "app/shell/views/SettingsView.h"
#include "app/shell/views/SetupWindow.h"
#include "app/shell/views/WindowIconFollowsChoice.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/views/ExportMenuItems.h"
#include "app/transfer/views/ExportPresentations.h"
#include "app/transfer/views/ImportSheetMaker.h"

#include <QAction>
#include <QListView>

namespace orrindel {

WindowPresentations::Sheets windowSheets() {
    return WindowPresentations::Sheets{
        .addSecret = makeAddSecretSheet,
        .importFile = makeImportSheet,
        .turnOnBackups = makeTurnOnBackupsSheet,
        .confirmBackupPassword = makeConfirmBackupPasswordSheet,
    };
}

namespace {

// The secret editor's save, reveal and edit, offered to the menus for the whole window while
// it publishes them; the menus own the keys.
QWidget* editorWithCommands(AppModel& model, const SecretSummary& summary) {
    auto* detail = new SecretDetail(model, summary);
    struct Offer {
        FocusedValue::Name name;
        QAction* action;
    };
    for (Offer offer : {Offer{FocusedValue::Name::saveSecret, detail->saveAction()},
                        Offer{FocusedValue::Name::revealSecret, detail->revealAction()},
                        Offer{FocusedValue::Name::editSecret, detail->editAction()}}) {
        QAction* action = offer.action;
        action->setShortcut({});
        auto* value = new FocusedValue(offer.name, FocusedValue::Scope::window, detail);
        auto follow = [value, action, detail] {
            value->setRevealed(detail->isRevealed());
            if (action->isEnabled() != bool(value->action()))
                value->setAction(action->isEnabled()
                                     ? std::function<void()>([action] { action->trigger(); })
                                     : std::function<void()>());
        };
        QObject::connect(action, &QAction::changed, value, follow);
        follow();
    }
    return detail;
}

// Offers the list's `act` under `name` while `publisher` has the focus and `can` holds, which
// `changed` announces may have flipped.
void offerWhile(FocusedValue::Name name, QWidget* publisher, SecretList* list,
                void (SecretList::*changed)(), bool (SecretList::*can)() const,
                void (SecretList::*act)()) {
    auto* value = new FocusedValue(name, FocusedValue::Scope::focus, publisher);
    auto follow = [value, list, can, act] {
        const bool offered = (list->*can)();
        if (offered == bool(value->action()))
            return;
        value->setAction(offered ? std::function<void()>([list, act] { (list->*act)(); })
                                 : std::function<void()>());
    };
    QObject::connect(list, changed, value, follow);
    follow();
}

// What every window does: its icon follows the user's choice.
std::unique_ptr<SceneWindow> dressed(std::unique_ptr<SceneWindow> window,
                                     const SceneServices& services) {
    new WindowIconFollowsChoice(services.settings, window.get());
    return window;
}

// Main and setup: one of the two is on screen, as the guided setup calls for; it shows the
// model's sheets and alerts, and closing it asks first while input is unsaved.
WindowPresentations& followSetup(SceneWindow& window, bool isSetupWindow,
                                 const SceneServices& services) {
    new FollowsSetup(services.model, isSetupWindow, &window, services.openWindow,
                     services.closeWindow);
    new CloseGuard(&window, &services.model);
    auto* presentations =
        new WindowPresentations(services.model, isSetupWindow, &window, windowSheets());
    addExportPresentations(*presentations);
    // The review of changes to the user's files, one sheet per pending edit.
    presentations->add(fileReviewPresentation());
    return *presentations;
}

} // namespace

std::unique_ptr<SceneWindow> makeMainWindow(const SceneServices& services) {
    AppModel& model = services.model;
    auto content = std::make_unique<MainWindow>(model, [&model](const SecretSummary& summary) {
        return editorWithCommands(model, summary);
    });
    content->setOpenSettings([open = services.openWindow] { open("settings"); });
    content->sidebar()->setExportItems([&model](QMenu& menu, const std::string& project) {
        addExportMenuItems(menu, model.exportArea(), project);
    });
    // Delete… acts on the selected secrets while the list has the focus and they can be deleted;
    // Edit ▸ Copy copies their names and Edit ▸ Select All selects every row while its rows have
    // the focus, as Ctrl+C and Ctrl+A there do.
    SecretList* list = content->secretList();
    offerWhile(FocusedValue::Name::deleteSelectedSecret, list, list, &SecretList::deletableChanged,
               &SecretList::canDeleteSelection, &SecretList::deleteSelected);
    offerWhile(FocusedValue::Name::copy, list->list(), list, &SecretList::copyableChanged,
               &SecretList::canCopySelection, &SecretList::copySelectedNames);
    // The rows have the focus only while some are listed.
    new FocusedValue(FocusedValue::Name::selectAll, FocusedValue::Scope::focus, list->list(),
                     [list] { list->selectAllRows(); });
    // …and on the selected Recently Deleted row while that list has the focus.
    content->setRecentlyDeletedMade([](RecentlyDeletedView* view) {
        new FocusedValue(FocusedValue::Name::deleteSelectedSecret, FocusedValue::Scope::focus,
                         view->list(), [view] { view->deleteSelected(); });
    });
    auto window =
        std::make_unique<SceneWindow>(SceneWindow::Shape{.title = QStringLiteral("Orrindel"),
                                                         .minimumSize = QSize(860, 500),
                                                         .defaultSize = QSize(1040, 680)},
                                      std::move(content));
    // The window's confirmations of moves, deletions, discarded edits and restores.
    WindowConfirmations::addTo(followSetup(*window, false, services));
    return dressed(std::move(window), services);
}

std::unique_ptr<SceneWindow> makeSetupWindow(const SceneServices& services) {
    // The backup warning bar, as over the main window: it follows the model's backup controller.
    auto warningBar = [&services](QWidget* parent) -> QWidget* {
        AppModel& model = services.model;
        auto* bar = new BackupWarningBar(
            new OpenBackupSettingsButton(model, [open = services.openWindow] { open("settings"); }),
            parent);
        bar->follow(model.backups());
        QObject::connect(&model, &AppModel::changed, bar, [bar, &model](AppModel::Field field) {
            if (field == AppModel::Field::backups)
                bar->follow(model.backups());
        });
        return bar;
    };
    auto pages = [&services](QWidget* parent) -> QWidget* {
        return new OnboardingView(
            OnboardingContext{
                .model = services.model,
                .settings = services.settings,
                .openSettings = [open = services.openWindow] { open("settings"); },
                .restoreBackup = [&model = services.model](
                                     QWidget* window) { openBackupRestoreSheet(model, window); },
            },
            parent);
    };
    auto content = std::make_unique<SetupWindow>(services.model, warningBar, pages);
    auto window = std::make_unique<SceneWindow>(
        SceneWindow::Shape{
            .title = QStringLiteral("Set Up Orrindel"), .centred = true, .fitsContent = true},
        std::move(content));
    followSetup(*window, true, services);
    return dressed(std::move(window), services);
}

std::unique_ptr<SceneWindow> makeSettingsWindow(const SceneServices& services) {
    auto content = std::make_unique<SettingsView>(SettingsView::Setup{
        .model = services.model,
        .settings = services.settings,
        .accents = services.accents,
        .updates = services.updates,
        .openWindow = services.openWindow,
        // The File Changes tab: the File History's list of changes to the user's files.
        .fileChanges =
            [&model = services.model](QWidget* parent) {
                return makeFileChangesTab(model.fileChangesArea(), parent);
            },
        // The Backups tab: backup settings and restoring.
        .backups = [&model =
                        services.model](QWidget* parent) { return makeBackupsTab(model, parent); },
    });
    auto window = std::make_unique<SceneWindow>(
        SceneWindow::Shape{
            .title = QStringLiteral("Settings"), .fitsContent = true, .opensOverOthers = true},
        std::move(content));
    // Escape and Ctrl+W close it, as they close a settings window on this desktop.
    auto* close = new QAction(window.get());
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    keys.prepend(QKeySequence(Qt::Key_Escape));
    close->setShortcuts(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    window->addAction(close);
    QObject::connect(close, &QAction::triggered, window.get(), &QWidget::close);
    return dressed(std::move(window), services);
}

} // namespace orrindel
