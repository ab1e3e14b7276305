// The shell's own windows: the settings window's tabs and the setup window.

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/common/WindowPresentations.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/IniSettingsStore.h"
#include "app/shell/SettingsTab.h"
#include "app/shell/TimerScheduler.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/CloseGuard.h"
#include "app/shell/views/Scenes.h"
#include "app/shell/views/SettingsView.h"
#include "app/shell/views/SetupWindow.h"
#include "core/backup/BackupCrypto.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/support/FakeServices.h"
#include "tests/gallery/Gallery.h"

#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// A window of the shell with the model, settings and update controller it is made with; the
// window goes first.
class ShellHost : public QWidget {
  public:
    // `setupDone`: past the guided setup, which the first load would otherwise show.
    explicit ShellHost(bool setupDone = true) {
        settings = std::make_unique<IniSettingsStore>(folder_.filePath("settings.ini"));
        if (setupDone)
            settings->setText(QStringLiteral("onboardingState"), QStringLiteral("finished"));
        AppModel::Setup setup;
        setup.store = store_;
        setup.history = FileHistory::atHome(
            std::filesystem::path(folder_.path().toStdString()) / "home", std::nullopt);
        setup.defaults = settings.get();
        setup.home = std::filesystem::path(folder_.path().toStdString()) / "home";
        setup.testNamespace = true;
        setup.clock = std::make_shared<fakes::FakeClock>();
        setup.scheduler = std::make_shared<fakes::ManualScheduler>(
            static_cast<fakes::FakeClock*>(setup.clock.get()));
        model = std::make_unique<AppModel>(setup);
        model->reload();
        updates = UpdateController::make(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    ~ShellHost() override {
        delete content_;
        if (backups_)
            model->setBackups(nullptr);
    }

    // Backups as the application has them: off, with the default folder in the host's home.
    void attachBackups() {
        BackupController::Setup c;
        c.store = store_;
        c.settings = &settings->settings();
        c.defaultFolder =
            std::filesystem::path(folder_.path().toStdString()) / "home" / "Orrindel Backups";
        c.rounds = BackupCrypto::minRounds;
        c.computerName = "Studio";
        c.appVersion = "1.0";
        c.scheduler = std::make_shared<TimerScheduler>();
        backups_ = std::make_unique<BackupController>(c);
        model->setBackups(backups_.get());
    }

    void hold(QWidget* content) {
        content_ = content;
        layout()->addWidget(content);
    }

    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UpdateController> updates;

  private:
    QTemporaryDir folder_;
    std::shared_ptr<InMemoryStore> store_ = std::make_shared<InMemoryStore>();
    std::unique_ptr<BackupController> backups_;
    QWidget* content_ = nullptr;
};

// The application's own window, made as the application makes it, on the host's model.
std::unique_ptr<QWidget>
sceneWindow(std::unique_ptr<ShellHost> host, SceneContext& ctx,
            std::unique_ptr<SceneWindow> (*make)(const SceneServices& services)) {
    std::unique_ptr<SceneWindow> window = make(SceneServices{
        .model = *host->model,
        .settings = *host->settings,
        .accents = ctx.accentStore,
        .updates = *host->updates,
        .openWindow = [](const std::string&) {},
        .closeWindow = [](QWidget*) {},
    });
    // The window is drawn as it is on screen; it keeps the host (model and settings) as a hidden
    // child that goes after the window's content.
    host->hide();
    host.release()->setParent(window.get());
    return window;
}

std::unique_ptr<QWidget> settingsWindow(SceneContext& ctx, SettingsTab tab,
                                        const std::function<void(AppModel&)>& state = {}) {
    auto host = std::make_unique<ShellHost>();
    host->settings->setText(settingsTabKey, rawValue(tab));
    if (tab == SettingsTab::backups)
        host->attachBackups();
    if (state)
        state(*host->model);
    return sceneWindow(std::move(host), ctx, makeSettingsWindow);
}

// A dialog drawn on its own, as the sheet shows it over its window.
std::unique_ptr<QWidget> standalone(QMessageBox* box) {
    box->setParent(nullptr);
    box->setWindowModality(Qt::NonModal);
    return std::unique_ptr<QWidget>(box);
}

std::unique_ptr<QWidget> closeGuardSheet(bool unsavedEdits) {
    ShellHost host;
    if (unsavedEdits) {
        host.model->selection().setDetailHasUnsavedChanges(true);
    }
    return standalone(
        CloseGuard::discardAlert(*host.model, QStringLiteral("Discard and Close"), nullptr));
}

const gallery::Registrar scenes{{
    {"close-guard", "unsaved-edits", [](SceneContext&) { return closeGuardSheet(true); }},
    {"close-guard", "typed-input", [](SceneContext&) { return closeGuardSheet(false); }},
    {"window-alert", "titled",
     [](SceneContext&) {
         return standalone(WindowPresentations::alertFor(
             QStringLiteral("Couldn't Save"),
             QStringLiteral("The keyring is locked. Unlock it and try again."), nullptr));
     }},
    {"window-alert", "message-only",
     [](SceneContext&) {
         return standalone(WindowPresentations::alertFor(
             QString(), QStringLiteral("Something went wrong."), nullptr));
     }},
    {"settings-window", "general",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::general); }},
    {"settings-window", "general-ember-accent",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::general); },
     QStringLiteral("ember")},
    {"settings-window", "general-setup-open",
     [](SceneContext& ctx) {
         return settingsWindow(ctx, SettingsTab::general, [](AppModel& model) {
             model.onboardingArea().setShowsOnboarding(true);
         });
     }},
    {"settings-window", "file-changes-empty",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::fileChanges); }},
    {"settings-window", "backups",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::backups); }},
    {"shell", "first-start",
     [](SceneContext& ctx) {
         // An empty keyring on a computer that never went through setup.
         return sceneWindow(std::make_unique<ShellHost>(false), ctx, makeSetupWindow);
     }},
    {"setup-window", "frame",
     [](SceneContext&) {
         // The pages come from the guided setup; a stand-in shows where they go.
         auto host = std::make_unique<ShellHost>();
         host->hold(new SetupWindow(*host->model, {}, [](QWidget* parent) {
             auto* pages = new QLabel(QStringLiteral("Welcome to Orrindel"), parent);
             pages->setAlignment(Qt::AlignCenter);
             return pages;
         }));
         return std::unique_ptr<QWidget>(std::move(host));
     }},
}};

} // namespace
