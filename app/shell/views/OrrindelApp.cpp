#include "app/shell/views/OrrindelApp.h"

#include "app/backups/BackupController.h"
#include "app/shell/AppEnvironment.h"
#include "app/shell/LinkListener.h"
#include "app/shell/StandInModel.h"
#include "app/shell/views/Scenes.h"
#include "core/platform/PrivateFolder.h"
#include "core/store/KeychainStore.h"
#include "kit/AccentStore.h"
#include "kit/CorvoTheme.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QSettings>
#include <QShortcut>
#include <QTimer>

namespace orrindel {

namespace {

bool isTest(const Environment& environment) {
    auto found = environment.find("ORRINDEL_NAMESPACE");
    return found != environment.end() && found->second == "test";
}

} // namespace

OrrindelApp::OrrindelApp(Setup setup)
    : environment_(std::move(setup.environment)), testNamespace_(isTest(environment_)),
      claim_(std::move(setup.claim)), adjustLaunchWork_(std::move(setup.adjustLaunchWork)) {
    delegate_ = new AppDelegate(AppDelegate::Setup{
                                    .confirmQuit = [](ShellModel&) { return false; },
                                    .reply =
                                        [](bool quit) {
                                            if (quit)
                                                QCoreApplication::quit();
                                        },
                                    .activate = {},
                                    .clearConcealedCopyAtQuit = {},
                                },
                                this);
    store_ = setup.store ? std::move(setup.store)
                         : std::shared_ptr<SecretStore>(KeychainStore::make(environment_));
    settings_ = std::make_unique<QSettings>(
        QString::fromStdString(AppEnvironment::settingsFile(environment_, testNamespace_).string()),
        QSettings::IniFormat);
    accentStore_ = std::make_unique<kit::AccentStore>(*settings_);
    theme_ = std::make_unique<kit::CorvoTheme>(*accentStore_, kit::Accent::starlight());
    model_ = std::make_shared<StandInModel>();
    BackupController::Setup backupSetup;
    backupSetup.store = store_;
    backupSetup.settings = settings_.get();
    if (testNamespace_)
        backupSetup.defaultFolder = runtimeFolder(environment_) / "Orrindel Test Backups";
    backups_ = std::make_unique<BackupController>(std::move(backupSetup));

    windows_ = new WindowManager(this);
    declareWindows();
    connect(windows_, &WindowManager::shown, this, [this] {
        // The launch work runs as a task of its own after the window's first appearance.
        QTimer::singleShot(0, this, &OrrindelApp::runLaunchWork);
    });
    connect(qApp, &QCoreApplication::aboutToQuit, delegate_, &AppDelegate::willTerminate);
    listener_ = new LinkListener(
        std::move(claim_.socket), claim_.socketPath,
        [this](const std::string& line) { take(line); }, this);
}

OrrindelApp::~OrrindelApp() {
    // The listener's socket file goes before the claim on the namespace is given up.
    delete listener_;
    delete windows_;
}

void OrrindelApp::declareWindows() {
    // Every window wears the kit's theme and answers the quit shortcut.
    auto dressed = [this](std::unique_ptr<SceneWindow> window) {
        theme_->apply(window.get());
        auto* quit = new QShortcut(QKeySequence::Quit, window.get());
        quit->setContext(Qt::WindowShortcut);
        connect(quit, &QShortcut::activated, delegate_, &AppDelegate::requestQuit);
        return std::unique_ptr<QWidget>(std::move(window));
    };
    windows_->declare("main", [dressed] { return dressed(makeMainWindow()); });
    windows_->declare("setup", [dressed] { return dressed(makeSetupWindow()); });
    windows_->declare("settings", [dressed] { return dressed(makeSettingsWindow()); });
}

void OrrindelApp::start() {
    windows_->open("main");
}

LaunchWork::Steps OrrindelApp::launchSteps() {
    using L = LaunchWork;
    QPointer<BackupController> backups = backups_.get();
    return L::Steps{
        .refreshOnboardingSnapshot = L::now([] {}),
        .reload = L::now([] {}),
        .wireDelegate = L::now([this, backups] {
            delegate_->wire(
                model_,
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
        .noteWhetherActive = L::now([] {}),
        .updateArrivalPolling = L::now([] {}),
        .startBackups = L::now([this] {
            if (!testNamespace_)
                backups_->start();
        }),
        .observeActivation = L::now([this] {
            connect(qApp, &QGuiApplication::applicationStateChanged, this,
                    &OrrindelApp::applicationStateChanged);
        }),
        .openWindow =
            L::now([this] { windows_->open(model_->showsOnboarding() ? "setup" : "main"); }),
        .drainPendingLinks = L::now([this] { delegate_->drainPendingLinks(); }),
    };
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
    if (ranLaunchChecks_ || testNamespace_)
        return;
    ranLaunchChecks_ = true;
}

void OrrindelApp::applicationStateChanged(Qt::ApplicationState) {}

void OrrindelApp::take(const std::string& line) {
    // Before the launch work has wired the delegate, the window it opens is still to come.
    if (line == reopenRequest) {
        delegate_->reopenWindow();
        return;
    }
    delegate_->receiveLinks({line});
}

} // namespace orrindel
