#pragma once

// The main window over a model of its own on an in-memory store, for the gallery's scenes.

#include "app/application/AppModel.h"
#include "app/main/MainWindow.h"
#include "app/shell/IniSettingsStore.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/support/FakeServices.h"

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrindel::gallery {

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
