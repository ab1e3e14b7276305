// The guided setup: every page of the setup window for a first and an additional computer (and a
// project name refused under its field, short and long, and emptied to show its prompt; the wait
// page with the keyboard back from a restore; the last page before the keyring has answered the
// backup key's read), and its question before changes pause; the Get
// Started checklist; the bar of a computer waiting for its secrets, with its confirmation.

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/main/MainWindow.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/ArrivalButtons.h"
#include "app/onboarding/views/GetStartedSection.h"
#include "app/onboarding/views/OnboardingView.h"
#include "app/onboarding/views/PauseChangesConfirmation.h"
#include "app/onboarding/views/SyncWaitBar.h"
#include "app/onboarding/views/WaitPage.h"
#include "app/shell/IniSettingsStore.h"
#include "app/shell/views/SetupWindow.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/support/QuietServices.h"
#include "tests/gallery/Gallery.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// The setup window over a model in a temporary home folder; the window goes first.
class SetupHost : public QWidget {
  public:
    SetupHost() {
        home = std::filesystem::path(folder_.path().toStdString()) / "home";
        std::filesystem::create_directories(home);
        settings = std::make_unique<IniSettingsStore>(folder_.filePath("settings.ini"));
        store = std::make_shared<InMemoryStore>();
        AppModel::Setup setup;
        setup.store = store;
        setup.history = FileHistory::atHome(home, std::nullopt);
        setup.defaults = settings.get();
        setup.home = home;
        setup.testNamespace = true;
        setup.clock = std::make_shared<fakes::FakeClock>();
        setup.scheduler = std::make_shared<fakes::ManualScheduler>(
            static_cast<fakes::FakeClock*>(setup.clock.get()));
        setup.loginShell = [] { return std::optional<std::string>("/bin/bash"); };
        fakes::fillQuietServices(setup);
        model = std::make_unique<AppModel>(setup);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    ~SetupHost() override { delete content_; }

    void agent(const std::string& folder, const std::string& file, const std::string& text) {
        std::filesystem::create_directories(home / folder);
        if (!text.empty())
            std::ofstream(home / folder / file) << text;
    }
    void secret(const std::string& project, const std::string& name) {
        auto projects = store->listProjects();
        if (std::find(projects.begin(), projects.end(), project) == projects.end())
            store->createProject(project);
        store->addSecret({project, name, Bytes{'v'}, {}});
    }

    // Shows the page for the kind, after `state` has set up the store and the model, and `chosen`
    // has changed the model once the kind was chosen.
    void show(std::optional<SetupKind> kind, OnboardingPage page,
              const std::function<void(SetupHost&)>& state,
              const std::function<void(SetupHost&)>& chosen = {}) {
        if (state)
            state(*this);
        model->reload();
        if (kind)
            model->onboardingArea().chooseSetupKind(*kind);
        if (chosen)
            chosen(*this);
        model->onboardingArea().setOnboardingPage(page);
        model->onboardingArea().refreshOnboardingSnapshot();
        content_ = new SetupWindow(*model, {}, [this](QWidget* parent) {
            return new OnboardingView(OnboardingContext{.model = *model,
                                                        .settings = *settings,
                                                        .restoreBackup = [](QWidget*) {}},
                                      parent);
        });
        layout()->addWidget(content_);
    }

    // Any other content over the same model, held by this host.
    void hold(QWidget* content) {
        content_ = content;
        layout()->addWidget(content);
    }

    std::filesystem::path home;
    std::unique_ptr<SettingsStore> settings;
    std::shared_ptr<InMemoryStore> store;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<BackupController> backups;

  private:
    QTemporaryDir folder_;
    QWidget* content_ = nullptr;
};

// Background work that never runs.
class NeverRunner : public BackgroundRunner {
  public:
    void run(WorkPriority, std::shared_ptr<Mailbox>, std::function<void()>,
             std::function<void()>) override {}
};

// A backup controller whose read of the backup key the keyring never answers, with backups
// going to `folder` in the home folder.
void backupKeyReading(SetupHost& host, const std::string& folder = "Orrindel Backups") {
    BackupController::Setup c;
    c.store = host.store;
    c.settings = &host.settings->settings();
    c.defaultFolder = host.home / folder;
    c.computerName = "Studio";
    c.runner = std::make_shared<NeverRunner>();
    c.scheduler = std::make_shared<fakes::ManualScheduler>();
    c.keyItem = [] { return std::optional<RawItem>(); };
    host.backups = std::make_unique<BackupController>(c);
    host.model->setBackups(host.backups.get());
}

gallery::Builder page(std::optional<SetupKind> kind, OnboardingPage page,
                      std::function<void(SetupHost&)> state = {},
                      std::function<void(SetupHost&)> chosen = {}) {
    return [=](SceneContext&) {
        auto host = std::make_unique<SetupHost>();
        host->show(kind, page, state, chosen);
        return std::unique_ptr<QWidget>(std::move(host));
    };
}

// A view of the main window over a model after `state`; setup ended as `ended`.
gallery::Builder afterSetup(const char* ended, std::function<void(SetupHost&)> state,
                            std::function<QWidget*(AppModel&)> make, int width = -1) {
    return [=](SceneContext&) {
        auto host = std::make_unique<SetupHost>();
        host->model->onboardingArea().setOnboardingState(onboardingStateFromRaw(ended));
        if (state)
            state(*host);
        host->model->reload();
        host->model->onboardingArea().refreshOnboardingSnapshot();
        QWidget* content = make(*host->model);
        if (width > 0)
            content->setFixedWidth(width);
        host->hold(content);
        return std::unique_ptr<QWidget>(std::move(host));
    };
}

void arrived(SetupHost& host) {
    host.secret("web", "API_KEY");
    host.secret("web", "DATABASE_URL");
    host.secret("shared", "OPENAI_API_KEY");
    host.store->createProject("billing");
}

void waiting(SetupHost& host) {
    host.model->onboardingArea().setSetupKind(SetupKind::additionalComputer);
    host.model->onboardingArea().setAwaitingSync(true);
}

// "Create Project" pressed with a name that can't be a project.
void refuseName(SetupHost& host, const std::string& name) {
    host.model->onboardingArea().setOnboardingPage(OnboardingPage::secrets);
    host.model->onboardingArea().setOnboardingProjectName(name);
    host.model->onboardingArea().createOnboardingProject();
}

constexpr auto first = SetupKind::firstComputer;
constexpr auto additional = SetupKind::additionalComputer;
using Page = OnboardingPage;

const gallery::Registrar scenes{{
    {"setup-page", "welcome", page(std::nullopt, Page::welcome)},
    {"setup-page", "first-kelto", page(first, Page::kelto)},
    {"setup-page", "first-agents-none-found", page(first, Page::agents)},
    {"setup-page", "first-agents-found",
     page(first, Page::agents,
          [](SetupHost& host) {
              host.agent(".claude", "CLAUDE.md", "# My notes\n");
              host.agent(".codex", "AGENTS.md", "");
          })},
    {"setup-page", "first-secrets-no-project", page(first, Page::secrets)},
    // The name field emptied: its prompt shows.
    {"setup-page", "first-secrets-name-empty",
     page(first, Page::secrets, {},
          [](SetupHost& host) { host.model->onboardingArea().setOnboardingProjectName(""); })},
    {"setup-page", "first-secrets-name-refused",
     page(first, Page::secrets, {}, [](SetupHost& host) { refuseName(host, "My App"); })},
    {"setup-page", "first-secrets-long-name-refused",
     page(first, Page::secrets, {},
          [](SetupHost& host) { refuseName(host, std::string(160, 'W')); })},
    {"setup-page", "first-secrets-project",
     page(first, Page::secrets,
          [](SetupHost& host) {
              host.store->createProject("my-app");
              host.model->onboardingArea().setOnboardingProject(std::string("my-app"));
          })},
    {"setup-page", "first-secrets-done",
     page(first, Page::secrets,
          [](SetupHost& host) {
              host.secret("my-app", "API_KEY");
              host.model->onboardingArea().setOnboardingProject(std::string("my-app"));
          })},
    {"setup-page", "first-backups-off", page(first, Page::backups)},
    // Backups go to a folder whose name is one run of letters longer than a line: the explanation
    // shortens it in its middle.
    {"setup-page", "first-backups-in-a-long-folder",
     page(first, Page::backups,
          [](SetupHost& host) { backupKeyReading(host, "customer-1-" + std::string(243, 'm')); })},
    {"setup-page", "first-done",
     page(first, Page::done, [](SetupHost& host) { host.secret("my-app", "API_KEY"); })},
    {"setup-page", "first-done-backup-key-reading",
     page(first, Page::done,
          [](SetupHost& host) {
              host.secret("my-app", "API_KEY");
              backupKeyReading(host);
          })},
    {"setup-page", "additional-kelto", page(additional, Page::kelto)},
    {"setup-page", "additional-agents", page(additional, Page::agents)},
    {"setup-page", "additional-wait-nothing-yet", page(additional, Page::waitForSecrets)},
    {"setup-page", "additional-wait-arrived",
     page(additional, Page::waitForSecrets,
          [](SetupHost& host) {
              host.secret("web", "API_KEY");
              host.secret("web", "DATABASE_URL");
              host.secret("shared", "OPENAI_API_KEY");
          })},
    {"setup-page", "additional-wait-arrived-long-names",
     page(additional, Page::waitForSecrets,
          [](SetupHost& host) {
              host.secret(std::string(305, 'm'), std::string(305, 'W'));
              host.secret("web", "API_KEY");
          })},
    {"setup-page", "additional-wait-arrived-on-screen",
     [](SceneContext& context) {
         auto scene = page(additional, Page::waitForSecrets)(context);
         auto* host = static_cast<SetupHost*>(scene.get());
         // The secrets come in once the page is on screen.
         QTimer::singleShot(0, host, [host] {
             host->secret("web", "API_KEY");
             host->secret("web", "DATABASE_URL");
             host->secret("billing", "STRIPE_KEY");
             host->model->onboardingArea().checkForArrivals();
         });
         return scene;
     }},
    // Back from the restore sheet: the keyboard on the button that opened it.
    {"setup-page", "additional-wait-back-from-restoring",
     [](SceneContext& context) {
         auto scene = page(additional, Page::waitForSecrets)(context);
         // Once on screen, after the page's own starting focus (on Continue), as a keyboard
         // user meets it: the window shows where the keyboard is.
         if (auto* wait = scene->findChild<WaitPage*>())
             QTimer::singleShot(0, wait, [wait] {
                 QTimer::singleShot(0, wait, [wait] {
                     wait->window()->setAttribute(Qt::WA_KeyboardFocusChange);
                     wait->restoreButton()->setFocus(Qt::OtherFocusReason);
                 });
             });
         return scene;
     }},
    {"setup-page", "additional-backups-waiting", page(additional, Page::backups)},
    {"setup-page", "additional-done-waiting", page(additional, Page::done)},
    // Setup asked for again, "I Use It on Another Computer" pressed: drawn on its own, as it shows
    // over the window.
    {"setup-alert", "pause-changes",
     [](SceneContext&) {
         QMessageBox* box = pauseChangesConfirmation(nullptr, [] {});
         box->setWindowModality(Qt::NonModal);
         box->setAttribute(Qt::WA_DeleteOnClose, false);
         return std::unique_ptr<QWidget>(box);
     }},
    {"setup-page", "additional-backups-after-wait",
     page(additional, Page::backups, arrived,
          [](SetupHost& host) { host.model->onboardingArea().setAwaitingSync(false); })},
    {"get-started", "skipped-first-computer",
     afterSetup(
         "skipped", {}, [](AppModel& m) { return new GetStartedSection(m, {}); }, 240)},
    // The keyboard on Hide: it shows the focus ring.
    {"get-started", "hide-focused",
     [](SceneContext& context) {
         auto scene = afterSetup(
             "skipped", {}, [](AppModel& m) { return new GetStartedSection(m, {}); }, 240)(context);
         if (auto* section = scene->findChild<GetStartedSection*>())
             gallery::focusOnceShown(scene.get(),
                                     [section]() -> QWidget* { return section->hideButton(); });
         return scene;
     }},
    {"get-started", "additional-computer-waiting",
     afterSetup(
         "finished", waiting, [](AppModel& m) { return new GetStartedSection(m, {}); }, 240)},
    {"get-started", "additional-computer-after-wait",
     afterSetup(
         "finished",
         [](SetupHost& h) {
             h.model->onboardingArea().setSetupKind(SetupKind::additionalComputer);
             arrived(h);
         },
         [](AppModel& m) { return new GetStartedSection(m, {}); }, 240)},
    {"sync-wait-bar", "collapsed",
     afterSetup(
         "finished", [](SetupHost& h) { waiting(h), arrived(h); },
         [](AppModel& m) { return new SyncWaitBar(m); }, 900)},
    {"sync-wait-bar", "expanded",
     afterSetup(
         "finished", [](SetupHost& h) { waiting(h), arrived(h); },
         [](AppModel& m) {
             auto* bar = new SyncWaitBar(m);
             bar->showButton()->click();
             return bar;
         },
         900)},
    {"sync-wait-bar", "nothing-yet",
     afterSetup(
         "finished", waiting,
         [](AppModel& m) {
             auto* bar = new SyncWaitBar(m);
             bar->showButton()->click();
             return bar;
         },
         900)},
    {"everythings-here-confirmation", "summary",
     afterSetup(
         "finished", [](SetupHost& h) { waiting(h), arrived(h); },
         [](AppModel& m) { return new EverythingsHereConfirmation(m); })},
    {"main-window", "waiting-with-get-started",
     afterSetup(
         "finished", [](SetupHost& h) { waiting(h), arrived(h); },
         [](AppModel& m) {
             auto* window = new MainWindow(m);
             window->resize(1040, 640);
             return window;
         })},
}};

} // namespace
