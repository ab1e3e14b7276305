#pragma once

// A fixture for tests of the application model: an in-memory store behind the fault-injecting
// decorator, a settings file in a temporary folder, the fake services, and a model made from
// them on demand (again over the same settings file, as after a restart).

#include "app/application/AppModel.h"
#include "app/loading/LibraryModel.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/IniSettingsStore.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/support/FakeDeadlines.h"
#include "tests/app/support/FakeServices.h"
#include "tests/support/FaultyStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orrindel::testing {

// The `changed` notifications of one model, in order, and how many changes the loaded data and
// the selection signalled.
class FieldRecorder {
  public:
    explicit FieldRecorder(AppModel& model) {
        QObject::connect(&model, &AppModel::changed,
                         [this](AppModel::Field field) { fields.push_back(field); });
        QObject::connect(&model.library(), &LibraryModel::changed, [this] { ++areaChanges; });
        QObject::connect(&model.selection(), &SelectionModel::changed, [this] { ++areaChanges; });
    }
    int count(AppModel::Field field) const {
        return static_cast<int>(std::count(fields.begin(), fields.end(), field));
    }
    // Nothing was signalled.
    bool none() const { return fields.empty() && areaChanges == 0; }
    void clear() {
        fields.clear();
        areaChanges = 0;
    }
    std::vector<AppModel::Field> fields;
    int areaChanges = 0;
};

class ModelFixture : public ::testing::Test {
  public:
    ModelFixture()
        : memory(std::make_shared<InMemoryStore>()),
          store(std::make_shared<testsupport::FaultyStore>(memory)),
          clock(std::make_shared<fakes::FakeClock>()),
          scheduler(std::make_shared<fakes::ManualScheduler>(clock.get())),
          authenticator(std::make_shared<fakes::FakeAuthenticator>()),
          clipboard(std::make_shared<fakes::FakeClipboard>()),
          announcer(std::make_shared<fakes::RecordingAnnouncer>()),
          panels(std::make_shared<fakes::ScriptedPanels>()),
          deadlines(std::make_shared<fakes::FakeDeadlines>(*clock)) {
        settings = std::make_unique<IniSettingsStore>(settingsFile());
    }

    // Setup ran on this computer before, so a first load neither shows it nor pauses changes.
    void setupDoneBefore() { settings->setText("onboardingState", "notNeeded"); }

    QString settingsFile() const { return folder.filePath(QStringLiteral("settings.ini")); }
    std::filesystem::path home() const {
        return std::filesystem::path(folder.path().toStdString()) / "home";
    }

    // Handed to the next model made; empty: the model's own (no login shell in the test
    // namespace, no executable).
    EnvFileWriter::Trash trashFile;
    ShellPath::Runner shellRunner;
    std::optional<std::filesystem::path> appExecutable;
    std::function<std::optional<std::string>()> loginShell;

    AppModel::Setup setup() {
        AppModel::Setup s;
        s.store = store;
        s.history = FileHistory::atHome(home(), std::nullopt);
        s.defaults = settings.get();
        s.home = home();
        s.testNamespace = true;
        s.clock = clock;
        s.scheduler = scheduler;
        s.authenticator = authenticator;
        s.clipboard = systemClipboard ? systemClipboard : std::shared_ptr<Clipboard>(clipboard);
        s.announcer = announcer;
        s.panels = panels;
        s.deadlineScheduler = deadlines;
        s.trashFile = trashFile;
        s.shellPathRunner = shellRunner;
        s.executable = appExecutable;
        s.loginShell = loginShell;
        return s;
    }

    // A new model over the same store and settings file; the previous one goes first.
    AppModel& makeModel() {
        model.reset();
        model = std::make_unique<AppModel>(setup());
        return *model;
    }
    // A model that has loaded the store once.
    AppModel& loadedModel() {
        makeModel();
        model->reload();
        store->resetCounts();
        return *model;
    }
    // Settings written by an earlier run of the application (a new settings object, as after
    // a restart).
    void restartSettings() {
        model.reset();
        settings = std::make_unique<IniSettingsStore>(settingsFile());
    }

    // A backup controller on the same store and settings, its timers on the fake scheduler.
    std::unique_ptr<BackupController> makeBackupController() {
        BackupController::Setup controllerSetup;
        controllerSetup.store = store;
        controllerSetup.settings = &settings->settings();
        controllerSetup.defaultFolder = home() / "backups";
        controllerSetup.scheduler = scheduler;
        return std::make_unique<BackupController>(controllerSetup);
    }

    void addProject(const std::string& project) { memory->createProject(project); }
    void addSecret(const std::string& project, const std::string& name,
                   std::vector<std::string> tags = {}, std::optional<std::string> note = {}) {
        if (project != "shared" && !projectExists(project))
            memory->createProject(project);
        SecretMetadata metadata;
        if (!tags.empty())
            metadata.tags = std::move(tags);
        metadata.note = std::move(note);
        memory->addSecret({project, name, toBytes("value of " + name), metadata});
    }
    void addFileSecret(const std::string& project, const std::string& name,
                       const std::string& filename, const std::string& contents) {
        SecretMetadata metadata;
        metadata.kind = SecretKind::file;
        metadata.filename = filename;
        memory->addSecret({project, name, toBytes(contents), metadata});
    }
    // The loaded summary with the id.
    SecretSummary summary(const std::string& id) const {
        for (const auto& s : model->library().allSummaries())
            if (s.id() == id)
                return s;
        ADD_FAILURE() << "no summary " << id;
        return {};
    }
    // The names of the project's stored secrets, sorted.
    std::vector<std::string> storedNames(const std::string& project) const {
        std::vector<std::string> names;
        for (const auto& s : memory->listSecrets(project))
            names.push_back(s.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    bool projectExists(const std::string& project) {
        auto projects = memory->listProjects();
        return std::find(projects.begin(), projects.end(), project) != projects.end();
    }

    QTemporaryDir folder;
    std::shared_ptr<InMemoryStore> memory;
    std::shared_ptr<testsupport::FaultyStore> store;
    std::shared_ptr<fakes::FakeClock> clock;
    std::shared_ptr<fakes::ManualScheduler> scheduler;
    std::shared_ptr<fakes::FakeAuthenticator> authenticator;
    std::shared_ptr<fakes::FakeClipboard> clipboard;
    // When set, models use this clipboard in the fake's place (the desktop's, for tests that look
    // at it from another program).
    std::shared_ptr<Clipboard> systemClipboard;
    std::shared_ptr<fakes::RecordingAnnouncer> announcer;
    std::shared_ptr<fakes::ScriptedPanels> panels;
    std::shared_ptr<fakes::FakeDeadlines> deadlines;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<AppModel> model;
};

} // namespace orrindel::testing
