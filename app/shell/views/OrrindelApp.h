#pragma once

#include "app/model/Authenticator.h"
#include "app/model/Clipboard.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppEnvironment.h"
#include "app/shell/LaunchWork.h"
#include "app/shell/LinkListener.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/views/OrrindelCommands.h"
#include "app/shell/views/WindowManager.h"
#include "core/store/RawItem.h"
#include "core/store/SecretStore.h"
#include "core/tool/Environment.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace orrindel {

class AppModel;
class AppModelShell;
class BackupController;
class KeyringWatch;
class LinkListener;
class UpdateController;

namespace kit {
class AccentStore;
class CorvoTheme;
} // namespace kit

// The desktop application: its long-lived objects, made once in a fixed order, its three
// windows, the launch work that the first window to appear runs, and the hand-off socket whose
// lines go to the delegate. Main thread only.
class OrrindelApp : public QObject {
    Q_OBJECT

  public:
    struct Setup {
        Environment environment;
        // The namespace's claim and its listening socket.
        SingleInstance::Claimed claim;
        // Absent: the keyring store of the environment.
        std::shared_ptr<SecretStore> store;
        // The backup key's item as read ahead (BackupController::Setup::keyItem), awaited in the
        // background; absent: the controller reads it in the background.
        std::function<std::optional<RawItem>()> backupKeyItem;
        // The answer to a quit; absent: true ends the event loop.
        AppDelegate::Reply reply;
        // The launch work's steps as built, for a test to hold one or note the order.
        std::function<LaunchWork::Steps(LaunchWork::Steps)> adjustLaunchWork;
        // Absent: the account password checked by PAM, and the desktop's clipboard.
        std::shared_ptr<Authenticator> authenticator;
        std::shared_ptr<Clipboard> clipboard;
    };

    explicit OrrindelApp(Setup setup);
    ~OrrindelApp() override;

    // Shows the main window; whichever window appears first starts the launch work.
    void start();

    AppDelegate& delegate() { return *delegate_; }
    WindowManager& windows() { return *windows_; }
    AppModel& model() { return *model_; }
    BackupController& backups() { return *backups_; }
    UpdateController& updates() { return *updates_; }
    SettingsStore& settings() { return *appEnvironment_.defaults; }
    bool isTestNamespace() const { return appEnvironment_.isTestNamespace; }
    bool launchWorkFinished() const { return launchWork_ && launchWork_->finished(); }

  private:
    LaunchWork::Steps launchSteps();
    void runLaunchWork();
    // Starts watching the keyring for its opening once a read of the store has failed.
    void watchKeyringOnceUnreadable();
    void runLaunchChecks();
    void take(const std::string& line, const LinkListener::Reply& reply);
    void declareWindows();
    OrrindelCommands::Setup commandsSetup();
    void applicationStateChanged(Qt::ApplicationState state);

    Environment environment_;
    SingleInstance::Claimed claim_;
    AppDelegate* delegate_;
    bool ranLaunchChecks_ = false;
    std::shared_ptr<SecretStore> store_;
    AppEnvironment appEnvironment_;
    std::unique_ptr<AppModel> model_;
    std::shared_ptr<AppModelShell> shell_;
    std::unique_ptr<BackupController> backups_;
    std::unique_ptr<kit::AccentStore> accentStore_;
    std::unique_ptr<kit::CorvoTheme> theme_;
    std::unique_ptr<UpdateController> updates_;
    WindowManager* windows_;
    std::unique_ptr<LaunchWork> launchWork_;
    bool wasActive_ = false;
    // The launch work found the application inactive: its first activation is the launch's.
    bool launchActivationPending_ = false;
    bool launchWorkWaitsForPaint_ = false;
    // The launch work runs once.
    bool launchWorkClaimed_ = false;
    std::function<LaunchWork::Steps(LaunchWork::Steps)> adjustLaunchWork_;
    LinkListener* listener_ = nullptr;
    KeyringWatch* keyringWatch_ = nullptr;
};

} // namespace orrindel
