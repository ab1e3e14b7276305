#include "app/shell/views/OrrindelApp.h"

#include "app/accessibility/AccessibleAnnouncer.h"
#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/editing/EditingModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/shell/Activation.h"
#include "app/shell/AppModelShell.h"
#include "app/shell/BootTimeScheduler.h"
#include "app/shell/EndApplication.h"
#include "app/shell/KeyringWatch.h"
#include "app/shell/LinkListener.h"
#include "app/shell/SystemClock.h"
#include "app/shell/TimerScheduler.h"
#include "app/shell/UpdateController.h"
#include "app/shell/UserShell.h"
#include "app/shell/views/CloseGuard.h"
#include "app/shell/views/DialogPanels.h"
#include "app/shell/views/FirstPaint.h"
#include "app/shell/views/OrrindelCommands.h"
#include "app/shell/views/PasswordAuthenticator.h"
#include "app/shell/views/QuitConfirmation.h"
#include "app/shell/views/QuitReachesModals.h"
#include "app/shell/views/Scenes.h"
#include "app/shell/views/SystemClipboard.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/views/ExportMenuItems.h"
#include "core/store/KeychainStore.h"
#include "kit/AccentStore.h"
#include "kit/CorvoTheme.h"
#include "kit/ReturnPressesButton.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>

namespace orrindel {
namespace {

// This process's executable, which the command link leads to; none when it can't be read.
std::optional<std::filesystem::path> ownExecutable() {
    std::error_code failed;
    auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed)
        return std::nullopt;
    return self;
}

} // namespace

OrrindelApp::OrrindelApp(Setup setup)
    : environment_(std::move(setup.environment)), claim_(std::move(setup.claim)),
      adjustLaunchWork_(std::move(setup.adjustLaunchWork)) {
    // The long-lived objects, in this order: the delegate, the store, the environment, the
    // model, and the backup controller that the model is then given.
    AppDelegate::Reply reply = [](bool quit) {
        if (quit)
            endApplication();
    };
    delegate_ = new AppDelegate(
        AppDelegate::Setup{
            .confirmQuit = [this](ShellModel&) { return confirmQuit(*model_); },
            .reply = setup.reply ? std::move(setup.reply) : std::move(reply),
            .clearConcealedCopyAtQuit =
                [this] { model_->editingArea().concealedClipboard().clearConcealedCopyAtQuit(); },
        },
        this);
    store_ = setup.store ? std::move(setup.store)
                         : std::shared_ptr<SecretStore>(
                               KeychainStore::make(environment_, KeychainPrompts{.allowed = true}));
    appEnvironment_ = AppEnvironment::make(environment_);
    const auto timers = std::make_shared<TimerScheduler>();
    model_ = std::make_unique<AppModel>(AppModel::Setup{
        .store = store_,
        .history = appEnvironment_.history,
        .defaults = appEnvironment_.defaults.get(),
        .home = appEnvironment_.home,
        .testNamespace = appEnvironment_.isTestNamespace,
        .executable = ownExecutable(),
        .clock = std::make_shared<SystemClock>(),
        .scheduler = timers,
        .authenticator = setup.authenticator ? std::move(setup.authenticator)
                                             : std::make_shared<PasswordAuthenticator>(
                                                   std::make_shared<PasswordChecker>(
                                                       appEnvironment_.passwordService)),
        .clipboard =
            setup.clipboard ? std::move(setup.clipboard) : std::make_shared<SystemClipboard>(),
        .announcer = std::make_shared<AccessibleAnnouncer>(),
        .panels = std::make_shared<DialogPanels>(),
        .deadlineScheduler = std::make_shared<BootTimeScheduler>(),
        .loginShell = &currentLoginShell,
    });
    shell_ = std::make_shared<AppModelShell>(*model_);
    BackupController::Setup backupSetup;
    backupSetup.store = store_;
    backupSetup.settings = &appEnvironment_.defaults->settings();
    backupSetup.defaultFolder = appEnvironment_.backupFolder;
    backupSetup.scheduler = timers;
    // The key is read in the background: the first paint doesn't wait for the keyring.
    backupSetup.keyItem = setup.backupKeyItem ? std::move(setup.backupKeyItem) : [store = store_] {
        return BackupController::readKeyItem(*store);
    };
    backups_ = std::make_unique<BackupController>(std::move(backupSetup));
    model_->setBackups(backups_.get());

    accentStore_ = std::make_unique<kit::AccentStore>(appEnvironment_.defaults->settings());
    theme_ = std::make_unique<kit::CorvoTheme>(*accentStore_, kit::Accent::starlight());
    // Return presses the focused button in every window, as on this desktop's own programs.
    new kit::ReturnPressesButton(this);
    updates_ = UpdateController::make(appEnvironment_.isTestNamespace);
    windows_ = new WindowManager(this);
    declareWindows();
    connect(windows_, &WindowManager::shown, this, [this](const std::string& id) {
        // The launch work runs as a task of its own once the first window has been painted: a
        // large keyring takes a while to load, and the window is on screen meanwhile.
        if (launchWorkClaimed_ || launchWorkWaitsForPaint_)
            return;
        launchWorkWaitsForPaint_ = true;
        QPointer<OrrindelApp> self(this);
        FirstPaint::then(windows_->window(id), [self] {
            if (self)
                self->runLaunchWork();
        });
    });
    connect(qApp, &QCoreApplication::aboutToQuit, delegate_, &AppDelegate::willTerminate);
    listener_ = new LinkListener(
        std::move(claim_.socket), claim_.socketPath,
        [this](const std::string& line, LinkListener::Reply reply) {
            take(line, std::move(reply));
        },
        this);
}

OrrindelApp::~OrrindelApp() {
    // The listener's socket file goes before the claim on the namespace is given up.
    delete listener_;
    delete windows_;
}

void OrrindelApp::declareWindows() {
    // Every window wears the kit's theme. The main and setup windows carry the menus, whose Quit
    // answers Ctrl+Q there; the settings window answers it with a shortcut of its own.
    auto dressed = [this](std::unique_ptr<SceneWindow> window, bool withMenus) {
        theme_->apply(window.get());
        if (withMenus) {
            new OrrindelCommands(commandsSetup(), window.get());
        } else {
            auto* quit = new QAction(QStringLiteral("Quit"), window.get());
            quit->setShortcut(QKeySequence::Quit);
            quit->setShortcutContext(Qt::WindowShortcut);
            window->addAction(quit);
            connect(quit, &QAction::triggered, delegate_, &AppDelegate::requestQuit);
            new QuitReachesModals(quit, window.get());
        }
        return std::unique_ptr<QWidget>(std::move(window));
    };
    auto services = [this] {
        return SceneServices{
            .model = *model_,
            .settings = *appEnvironment_.defaults,
            .accents = *accentStore_,
            .updates = *updates_,
            .openWindow = [this](const std::string& id) { windows_->open(id); },
            .closeWindow = [](QWidget* window) { CloseGuard::closeDirectly(window); },
        };
    };
    windows_->declare("main",
                      [dressed, services] { return dressed(makeMainWindow(services()), true); });
    windows_->declare("setup",
                      [dressed, services] { return dressed(makeSetupWindow(services()), true); });
    windows_->declare(
        "settings", [dressed, services] { return dressed(makeSettingsWindow(services()), false); });
}

OrrindelCommands::Setup OrrindelApp::commandsSetup() {
    return OrrindelCommands::Setup{
        .model = *model_,
        .updates = *updates_,
        .openWindow = [this](const std::string& id) { windows_->open(id); },
        .quit = [this] { delegate_->requestQuit(); },
        .installCommand =
            [](AppModel& model, const std::optional<std::string>& loginShell) {
                model.fileChangesArea().installCommand(std::nullopt, loginShell);
            },
        .addAgentInstructions =
            [](AppModel& model) { model.fileChangesArea().addAgentInstructions(); },
        // The menu copies the prompt without marking the setup's step as done.
        .copySetupPrompt = [](AppModel& model) { model.fileChangesArea().copySetupPrompt(); },
        .exportItems =
            [](QMenu* menu, AppModel& model, const std::optional<std::string>& project) {
                addExportMenuItems(*menu, model.exportArea(), project);
            },
    };
}

void OrrindelApp::start() {
    windows_->open("main");
}

LaunchWork::Steps OrrindelApp::launchSteps() {
    using L = LaunchWork;
    QPointer<BackupController> backups = backups_.get();
    return L::Steps{
        .refreshOnboardingSnapshot =
            L::now([this] { model_->onboardingArea().refreshOnboardingSnapshot(); }),
        .reload = L::now([this] { model_->reload(); }),
        .wireDelegate = L::now([this, backups] {
            delegate_->wire(
                shell_,
                AppDelegate::Backups{
                    .isTurningOn = [backups] { return backups && backups->isTurningOn(); },
                    .turnOnFinished =
                        [backups](std::function<void()> resume) {
                            if (backups)
                                backups->turnOnFinished(std::move(resume));
                            else
                                resume();
                        }},
                [this](const std::string& id) { windows_->open(id); });
        }),
        .runLaunchChecks = L::now([this] { runLaunchChecks(); }),
        .noteWhetherActive = L::now([this] {
            wasActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
            model_->onboardingArea().setAppActive(wasActive_);
            launchActivationPending_ = !wasActive_;
        }),
        .updateArrivalPolling = L::now([this] { model_->onboardingArea().updateArrivalPolling(); }),
        .startBackups = L::now([this] {
            if (!appEnvironment_.isTestNamespace)
                backups_->start();
        }),
        .observeActivation = L::now([this] {
            connect(qApp, &QGuiApplication::applicationStateChanged, this,
                    &OrrindelApp::applicationStateChanged);
            watchKeyringOnceUnreadable();
            connect(&model_->library(), &LibraryModel::lastLoadResultChanged, this,
                    &OrrindelApp::watchKeyringOnceUnreadable);
        }),
        .openWindow =
            L::now([this] { windows_->open(model_->showsOnboarding() ? "setup" : "main"); }),
        .drainPendingLinks = L::now([this] { delegate_->drainPendingLinks(); }),
    };
}

void OrrindelApp::watchKeyringOnceUnreadable() {
    // A keyring that was locked or not yet started when the store was read is read once it
    // opens, without waiting for the user to come back to the window. Until a read fails, nothing
    // is watched.
    if (keyringWatch_ || model_->library().lastLoadResult() != LoadResult::failed)
        return;
    keyringWatch_ =
        new KeyringWatch(QDBusConnection::sessionBus(), std::make_shared<TimerScheduler>(), this);
    connect(keyringWatch_, &KeyringWatch::changed, this,
            [this] { keyringMayHaveChanged(*model_); });
}

void OrrindelApp::runLaunchWork() {
    if (launchWorkClaimed_)
        return;
    auto steps = launchSteps();
    if (adjustLaunchWork_)
        steps = adjustLaunchWork_(std::move(steps));
    launchWork_ = std::make_unique<LaunchWork>(std::move(steps));
    launchWork_->run(launchWorkClaimed_);
}

void OrrindelApp::runLaunchChecks() {
    if (ranLaunchChecks_ || appEnvironment_.isTestNamespace)
        return;
    ranLaunchChecks_ = true;
    model_->fileChangesArea().reportInterruptedWrites();
    model_->fileChangesArea().importLegacyCopies();
}

void OrrindelApp::applicationStateChanged(Qt::ApplicationState state) {
    bool active = state == Qt::ApplicationActive;
    if (active == wasActive_)
        return;
    wasActive_ = active;
    if (active && launchActivationPending_) {
        // The desktop activates the first window just after it appears: the launch's own
        // activation, whose load the launch work has just done.
        launchActivationPending_ = false;
        model_->onboardingArea().setAppActive(true);
        model_->onboardingArea().updateArrivalPolling();
        return;
    }
    launchActivationPending_ = false;
    if (active)
        applicationBecameActive(*model_);
    else
        applicationResignedActive(*model_);
}

void OrrindelApp::take(const std::string& line, const LinkListener::Reply& reply) {
    // Before the launch work has wired the delegate, the window it opens is still to come.
    if (line == reopenRequest) {
        delegate_->reopenWindow();
        reply(HandOffAnswer::taken());
        return;
    }
    // A link waiting for the launch work is answered once it has been handled.
    delegate_->receiveLink(line, reply);
}

} // namespace orrindel
