#pragma once

// The main window over a model of its own on an in-memory store, for the gallery's scenes.

#include "app/application/AppModel.h"
#include "app/main/MainWindow.h"
#include "app/shell/IniSettingsStore.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/support/QuietServices.h"

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrindel::gallery {

// Settings in `folder` where setup ran before, so changes are not paused.
inline std::unique_ptr<SettingsStore> setupRanBefore(const QTemporaryDir& folder) {
    auto settings = std::make_unique<IniSettingsStore>(folder.filePath("settings.ini"));
    settings->setText("onboardingState", "notNeeded");
    return settings;
}

// A gallery model's services: the store, the settings, a home in `folder`, the fake clock with
// its scheduler, a fake clipboard and the other services quiet.
inline AppModel::Setup modelSetup(const QTemporaryDir& folder, std::shared_ptr<InMemoryStore> store,
                                  SettingsStore& settings,
                                  std::shared_ptr<fakes::FakeClock> clock) {
    AppModel::Setup setup;
    setup.store = std::move(store);
    const auto home = std::filesystem::path(folder.path().toStdString()) / "home";
    setup.history = FileHistory::atHome(home, std::nullopt);
    setup.defaults = &settings;
    setup.home = home;
    setup.testNamespace = true;
    setup.scheduler = std::make_shared<fakes::ManualScheduler>(clock.get());
    setup.clock = std::move(clock);
    fakes::fillQuietServices(setup);
    return setup;
}

// The window with the model and store it shows; the window goes first.
class ModelWindow : public QWidget {
  public:
    ModelWindow() {
        settings_ = setupRanBefore(folder_);
        model_ = std::make_unique<AppModel>(
            modelSetup(folder_, store, *settings_, std::make_shared<fakes::FakeClock>()));
    }
    ~ModelWindow() override { delete window_; }

    void add(const std::string& project, const std::string& name,
             std::vector<std::string> tags = {}, std::optional<std::string> note = {}) {
        SecretMetadata metadata;
        if (!tags.empty())
            metadata.tags = std::move(tags);
        metadata.note = std::move(note);
        add(project, name, std::move(metadata));
    }
    void add(const std::string& project, const std::string& name, SecretMetadata metadata) {
        auto projects = store->listProjects();
        if (std::find(projects.begin(), projects.end(), project) == projects.end())
            store->createProject(project);
        std::string value = "value";
        store->addSecret(
            {project, name, std::vector<std::uint8_t>(value.begin(), value.end()), metadata});
    }
    AppModel& model() { return *model_; }
    // The window open() made.
    MainWindow& window() { return *window_; }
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

} // namespace orrindel::gallery
