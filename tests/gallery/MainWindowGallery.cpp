// The main window over an in-memory store: empty, with projects and tags, searching, with two
// secrets selected, while changes are paused, and with a thousand secrets scrolled down.

#include "app/application/AppModel.h"
#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/IniSettingsStore.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/support/FakeServices.h"
#include "tests/gallery/Gallery.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// The window with the model and store it shows; the window goes first.
class ModelWindow : public QWidget {
  public:
    ModelWindow() {
        settings_ = std::make_unique<IniSettingsStore>(folder_.filePath("settings.ini"));
        // Setup ran here before: changes are not paused.
        settings_->setText("onboardingState", "notNeeded");
        AppModel::Setup setup;
        setup.store = store;
        setup.history = FileHistory::atHome(
            std::filesystem::path(folder_.path().toStdString()) / "home", std::nullopt);
        setup.defaults = settings_.get();
        setup.home = std::filesystem::path(folder_.path().toStdString()) / "home";
        setup.testNamespace = true;
        setup.clock = std::make_shared<fakes::FakeClock>();
        setup.scheduler = std::make_shared<fakes::ManualScheduler>(
            static_cast<fakes::FakeClock*>(setup.clock.get()));
        setup.clipboard = std::make_shared<fakes::FakeClipboard>();
        model_ = std::make_unique<AppModel>(setup);
    }
    ~ModelWindow() override { delete window_; }

    void add(const std::string& project, const std::string& name,
             std::vector<std::string> tags = {}, std::optional<std::string> note = {}) {
        auto projects = store->listProjects();
        if (std::find(projects.begin(), projects.end(), project) == projects.end())
            store->createProject(project);
        SecretMetadata metadata;
        if (!tags.empty())
            metadata.tags = std::move(tags);
        metadata.note = std::move(note);
        std::string value = "value";
        store->addSecret(
            {project, name, std::vector<std::uint8_t>(value.begin(), value.end()), metadata});
    }
    AppModel& model() { return *model_; }
    MainWindow& open() {
        model_->reload();
        window_ = new MainWindow(*model_);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(window_);
        resize(1040, 680);
        return *window_;
    }

    std::shared_ptr<InMemoryStore> store = std::make_shared<InMemoryStore>();

  private:
    QTemporaryDir folder_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AppModel> model_;
    MainWindow* window_ = nullptr;
};

void addThreeProjects(ModelWindow& w) {
    w.add("shared", "OPENAI_API_KEY", {"ai"}, "Team key");
    w.add("shared", "SENTRY_DSN");
    w.add("my-app", "DATABASE_URL", {"prod", "db"}, "Primary database");
    w.add("my-app", "OPENAI_API_KEY", {"ai"});
    w.add("my-app", "STRIPE_KEY", {"prod"});
    w.add("website", "API_TOKEN", {}, "Deploy hook");
    w.add("website", "ANALYTICS_ID");
}

const gallery::Registrar scenes{{
    {"main-window", "empty",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         w->open();
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "projects-and-tags",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addThreeProjects(*w);
         w->open();
         w->model().selection().setSidebarSelection(SidebarItem::project("my-app"));
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "searching",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addThreeProjects(*w);
         auto& window = w->open();
         window.searchField()->setText("api");
         w->model().selection().setSearch("api");
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "two-selected",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addThreeProjects(*w);
         w->open();
         w->model().selection().setSidebarSelection(SidebarItem::project("my-app"));
         w->model().selection().setSelectedSecretIDs({"my-app/DATABASE_URL", "my-app/STRIPE_KEY"});
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "paused",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addThreeProjects(*w);
         w->open();
         w->model().onboardingArea().setAwaitingSync(true);
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "thousand-secrets",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         for (int project = 0; project < 50; ++project) {
             for (int secret = 0; secret < 20; ++secret) {
                 w->add("project-" + std::to_string(project), "SECRET_" + std::to_string(secret),
                        secret % 3 == 0 ? std::vector<std::string>{"tag-" + std::to_string(secret)}
                                        : std::vector<std::string>{});
             }
         }
         auto& window = w->open();
         w->model().selection().setSearch("secret_1");
         window.searchField()->setText("secret_1");
         // Once the rows are laid out on screen.
         auto* list = window.secretList()->list();
         QTimer::singleShot(0, list, [list] {
             list->scrollTo(list->model()->index(list->model()->rowCount() / 2, 0),
                            QAbstractItemView::PositionAtTop);
         });
         return std::unique_ptr<QWidget>(std::move(w));
     }},
}};

} // namespace
