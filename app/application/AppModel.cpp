/*
 * Builds the application model: checks the required services, fills in defaults for optional ones,
 * and creates the area models in dependency order. Most areas receive this object as their host,
 * while library, moving and onboarding reach it through link objects. Later areas take references
 * or callbacks from earlier ones, so the order in the constructor is part of its contract. The
 * remaining methods pass calls to the areas or connect the backup controller, which is set after
 * construction and may be absent.
 */
#include "app/application/AppModel.h"

#include "app/application/LibraryLink.h"
#include "app/application/MovingLink.h"
#include "app/application/OnboardingLink.h"
#include "app/backups/BackupController.h"
#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/loading/LibraryModel.h"
#include "app/moving/MovingModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"
#include "core/files/FreedesktopTrash.h"

#include <cstdlib>
#include <stdexcept>

namespace orrindel {

namespace {

// `what` names the service with its article ("a clock").
template <class Service> Service required(Service service, const char* what) {
    // Runs in the member initialisers, so a missing service throws before any area model exists.
    if (!service)
        throw std::invalid_argument(std::string("The application model needs ") + what + ".");
    return service;
}

} // namespace

// Takes the setup by value and moves parts out of it along the way, so a moved field must not be
// read again further down. The history and the home path are accepted unchecked.
AppModel::AppModel(Setup setup, QObject* parent)
    : QObject(parent), store_(required(std::move(setup.store), "a store")),
      history_(std::move(setup.history)), defaults_(required(setup.defaults, "its settings")),
      home_(std::move(setup.home)), clock_(required(std::move(setup.clock), "a clock")),
      scheduler_(required(std::move(setup.scheduler), "a scheduler")),
      authenticator_(required(std::move(setup.authenticator), "an authenticator")),
      clipboard_(required(std::move(setup.clipboard), "a clipboard")),
      announcer_(required(std::move(setup.announcer), "an announcer")),
      panels_(required(std::move(setup.panels), "its panels")) {
    trashFile_ =
        setup.trashFile
            ? std::move(setup.trashFile)
            : [](const std::filesystem::path& file, const std::filesystem::path& cameFrom) {
                  // The environment is read at each call, not at construction, so the trash
                  // location follows the variables as they are then.
                  FreedesktopTrash trash(FreedesktopTrash::dataHome(std::getenv("XDG_DATA_HOME"),
                                                                    std::getenv("HOME")));
                  return trash.moveToTrash(file, cameFrom);
              };
    gitRunner_ = setup.gitRunner ? std::move(setup.gitRunner) : GitProcess::makeRunner();
    // Captures a copy of the clock handle rather than this, so the function doesn't depend on the
    // model's lifetime.
    now_ = [clock = clock_] { return clock->now(); };
    linkNamespace_ = setup.testNamespace ? "test" : "default";
    // Under a test namespace a missing runner stays empty, so no process runner is installed by
    // default.
    if (!setup.shellPathRunner && !setup.testNamespace)
        setup.shellPathRunner = ShellPath::processRunner();

    safe_ = SafeStore{store_, [clock = clock_] { return clock->now(); }};
    // The links come before the models below, which are given references to them.
    libraryLink_ = std::make_unique<LibraryLink>(*this);
    movingLink_ = std::make_unique<MovingLink>(*this);
    onboardingLink_ = std::make_unique<OnboardingLink>(*this);
    // Must precede the selection model, which takes a reference to the library.
    library_ = std::make_unique<LibraryModel>(*libraryLink_, *store_, safe_);
    selection_ = std::make_unique<SelectionModel>(*this, *library_);
    sheets_ = std::make_unique<SheetsModel>(*this);

    onboardingArea_ = std::make_unique<OnboardingModel>(OnboardingModel::Services{
        .host = *onboardingLink_,
        .defaults = *defaults_,
        .scheduler = *scheduler_,
        .home = home_,
        .loginShell = std::move(setup.loginShell),
    });
    deletionArea_ = std::make_unique<DeletionModel>(*this, safe_);
    // Deadlines use their own scheduler if one was given and otherwise share the general one.
    editingArea_ = std::make_unique<EditingModel>(EditingModel::Services{
        .host = *this,
        .safe = safe_,
        .scheduler = *scheduler_,
        .announcer = *announcer_,
        .clock = clock_,
        .deadlines = setup.deadlineScheduler ? std::move(setup.deadlineScheduler) : scheduler_,
        .authenticator = *authenticator_,
        .clipboard = clipboard_,
        .now = now_,
    });
    movingArea_ = std::make_unique<MovingModel>(
        MovingModel::Services{.host = *movingLink_, .safe = safe_, .clock = *clock_});
    importArea_ = std::make_unique<ImportModel>(ImportModel::Services{
        .host = *this,
        .panels = *panels_,
        .clipboard = *clipboard_,
        .home = home_,
        .now = now_,
        .safe = safe_,
        .linkNamespace = linkNamespace_,
    });
    // Needs the editing model to exist already, because its authentication and copy functions are
    // fetched here. Exports thereby use the same ones as editing.
    exportArea_ = std::make_unique<ExportModel>(ExportModel::Services{
        .host = *this,
        .defaults = *defaults_,
        .panels = *panels_,
        .home = home_,
        .now = now_,
        .authenticateFresh = editingArea_->authenticateFresh(),
        .copySecretText = editingArea_->copySecretText(),
        .trashFile = trashFile_,
        .gitRunner = gitRunner_,
        .linkNamespace = linkNamespace_,
    });
    fileChangesArea_ = std::make_unique<FileChangesModel>(FileChangesModel::Services{
        .host = *this,
        .defaults = *defaults_,
        .scheduler = *scheduler_,
        .clipboard = *clipboard_,
        .history = history_,
        .home = home_,
        .now = now_,
        .shellPathRunner = std::move(setup.shellPathRunner),
        .executable = std::move(setup.executable),
    });
}

AppModel::~AppModel() {
    // First, so that late answers of git and of the login shell are dropped before the rest
    // goes.
    exportArea_.reset();
    fileChangesArea_.reset();
}

bool AppModel::createProject(const std::string& name) {
    return editingArea_->createProject(name).done;
}

void AppModel::reloadFileHistory() {
    fileChangesArea_->reloadFileHistory();
}

bool AppModel::backupsAreOn() const {
    // With no controller connected, backups count as off.
    return backups_ && backups_->isOn();
}

void AppModel::setBackups(BackupController* controller) {
    // The signal is sent only for a different controller, while the guard below is installed again
    // on each call with a non-null one.
    if (backups_ != controller) {
        backups_ = controller;
        emit changed(Field::backups);
    }
    if (!controller)
        return;
    // The pause is looked up at each key change, not fixed now. Once the model is gone the answer
    // is true, so key changes are refused rather than let through.
    controller->setRefusesKeyChanges(
        [model = QPointer<AppModel>(this)] { return !model || model->changesArePaused(); });
}

} // namespace orrindel
