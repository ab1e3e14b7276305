/*
 * Gives setup its view of the application: what was loaded, what is selected, which work is open
 * and how backups stand. Questions and commands are forwarded to the model that holds the state,
 * and nothing is cached here. The backup methods also handle an absent controller, which the
 * application model allows, and turn it into an empty answer or no action.
 */
#include "app/application/OnboardingLink.h"

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/backups/BackupControllerError.h"
#include "app/deleting/DeletionModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ImportModel.h"

namespace orrindel {

const std::vector<std::string>& OnboardingLink::loadedProjects() const {
    return app_.library().projects();
}

const std::map<std::string, int>& OnboardingLink::loadedCounts() const {
    return app_.library().countsByProject();
}

std::size_t OnboardingLink::loadedSecretTotal() const {
    return app_.library().allSummaries().size();
}

// Asked apart from the secret total, since a store with no secrets can still hold deleted ones.
bool OnboardingLink::loadedTrashIsEmpty() const {
    return app_.library().trashEntries().empty();
}

std::optional<LoadResult> OnboardingLink::loadOutcome() const {
    return app_.library().lastLoadResult();
}

void OnboardingLink::reloadStore() {
    app_.reload();
}

const FileHistory& OnboardingLink::history() const {
    return app_.history();
}

std::optional<std::string> OnboardingLink::currentProject() const {
    return app_.selection().selectedProject();
}

void OnboardingLink::selectProject(const std::string& name) {
    app_.selection().setSelectedProject(name);
}

void OnboardingLink::clearSecretSelection() {
    app_.selection().setSelectedSecretIDs({});
}

// None means the project was created; a string is the sentence to show beside the name field, so
// no alert is raised for it.
std::optional<std::string> OnboardingLink::createSetupProject(const std::string& name) {
    return app_.createProjectInline(name);
}

const std::optional<AppAlert>& OnboardingLink::alert() const {
    return app_.alert();
}

void OnboardingLink::showError(const std::exception& error) {
    app_.showError(error);
}

// The qualifier is needed: the bare name would find this method first and call itself without end.
std::string OnboardingLink::waitingForSyncMessage() const {
    return orrindel::waitingForSyncMessage();
}

bool OnboardingLink::hasSheetOpen() const {
    return app_.hasSheetOpen();
}

bool OnboardingLink::hasOpenWork() const {
    return app_.hasOpenWork();
}

// True while at least one restore conflict is still undecided.
bool OnboardingLink::restoreConflictWaits() const {
    return !app_.deletionArea().pendingRestoreConflicts().empty();
}

void OnboardingLink::openAddSecretSheet() {
    app_.sheets().setShowingAddSecret(true);
}

void OnboardingLink::openImportSheet() {
    app_.importArea().setShowingImport(true);
}

void OnboardingLink::openTurnOnBackupsSheet() {
    app_.sheets().setShowingTurnOnBackups(true);
}

void OnboardingLink::openBackupPasswordSheet() {
    app_.sheets().setShowingConfirmBackupPassword(true);
}

void OnboardingLink::installKelto(std::optional<std::string> loginShell) {
    app_.fileChangesArea().installCommand(std::nullopt, std::move(loginShell));
}

void OnboardingLink::addAgentInstructionsFromSetup() {
    app_.fileChangesArea().addAgentInstructions();
}

void OnboardingLink::copySetupPromptFromSetup() {
    // The step is marked as copied only when the copy reports success, so a failed one leaves the
    // mark as it was.
    if (app_.fileChangesArea().copySetupPrompt())
        app_.onboardingArea().setOnboardingSetupPromptCopied(true);
}

// None means that no controller is attached, which differs from a status whose isOn is false. The
// application model holds the controller through a QPointer, so a destroyed one reads as absent
// too.
std::optional<BackupStatus> OnboardingLink::backupStatus() const {
    const BackupController* backups = app_.backups();
    if (!backups)
        return std::nullopt;
    return BackupStatus{
        .isOn = backups->isOn(),
        .problem = backups->warning(),
        .keyState = backups->keyState(),
    };
}

// Has three answers: none while there is no controller or its key state isn't known yet, false
// when the key is known and backups are off, true when they are on. Callers must not read none as
// off.
std::optional<bool> OnboardingLink::arrivedBackupKey() const {
    const BackupController* backups = app_.backups();
    if (!backups || !backups->keyKnown())
        return std::nullopt;
    return backups->isOn();
}

void OnboardingLink::applyBackupKeyItem() {
    BackupController* backups = app_.backups();
    if (!backups)
        return;
    std::optional<RawItem> item;
    try {
        SecretStore& store = *backups->store();
        // Reads from the controller's own store, the one whose key the result is applied to.
        item = store.rawItem(store.backupKeyService(), "current");
    } catch (...) {
        // The next cycle or check reads it again.
        return;
    }
    // Reached only after a read that didn't throw. An empty item is passed on too, so a key that
    // is absent is told apart from one that couldn't be read, which leaves the controller
    // unchanged.
    backups->applyKeyItem(item);
}

} // namespace orrindel
