// The shell's own windows: the settings window's tabs and the setup window.

#include "app/model/AppModel.h"
#include "app/model/SettingsStore.h"
#include "app/shell/SettingsTab.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/SettingsView.h"
#include "app/shell/views/SetupWindow.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/support/FakeServices.h"
#include "tests/gallery/Gallery.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// A window of the shell with the model, settings and update controller it is made with; the
// window goes first.
class ShellHost : public QWidget {
  public:
    ShellHost() {
        settings = std::make_unique<SettingsStore>(folder_.filePath("settings.ini"));
        AppModel::Setup setup;
        setup.store = std::make_shared<InMemoryStore>();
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
    ~ShellHost() override { delete content_; }

    void hold(QWidget* content) {
        content_ = content;
        layout()->addWidget(content);
    }

    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UpdateController> updates;

  private:
    QTemporaryDir folder_;
    QWidget* content_ = nullptr;
};

std::unique_ptr<QWidget> settingsWindow(SceneContext& ctx, SettingsTab tab,
                                        const std::function<void(AppModel&)>& state = {}) {
    auto host = std::make_unique<ShellHost>();
    host->settings->setText(settingsTabKey, rawValue(tab));
    if (state)
        state(*host->model);
    host->hold(new SettingsView(SettingsView::Setup{
        .model = *host->model,
        .settings = *host->settings,
        .accents = ctx.accentStore,
        .updates = *host->updates,
    }));
    return host;
}

const gallery::Registrar scenes{{
    {"settings-window", "general",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::general); }},
    {"settings-window", "general-ember-accent",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::general); },
     QStringLiteral("ember")},
    {"settings-window", "general-setup-open",
     [](SceneContext& ctx) {
         return settingsWindow(ctx, SettingsTab::general,
                               [](AppModel& model) { model.setShowsOnboarding(true); });
     }},
    {"settings-window", "file-changes-empty",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::fileChanges); }},
    {"settings-window", "backups",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::backups); }},
    {"setup-window", "empty",
     [](SceneContext&) {
         auto host = std::make_unique<ShellHost>();
         host->hold(new SetupWindow(*host->model, {}, {}));
         return std::unique_ptr<QWidget>(std::move(host));
     }},
}};

} // namespace
