#pragma once

#include "app/model/AppAlert.h"
#include "app/model/BackupKeyState.h"
#include "app/model/LoadResult.h"

#include <cstddef>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

struct FileHistory;

// What the checklist shows of the backups.
struct BackupStatus {
    bool isOn = false;
    // The warning the backups show, if any.
    std::optional<std::string> problem;
    BackupKeyState keyState = BackupKeyState::absent;
};

// What setup, the Get Started checklist and the wait for an additional computer's secrets need
// from the application around them: the loaded data, the selection, the window's alert and
// gates, the backups, and the operations of other areas that setup starts.
class OnboardingHost {
  public:
    virtual ~OnboardingHost() = default;

    // What the last load found; the projects in sidebar order.
    virtual const std::vector<std::string>& loadedProjects() const = 0;
    virtual const std::map<std::string, int>& loadedCounts() const = 0;
    virtual std::size_t loadedSecretTotal() const = 0;
    virtual bool loadedTrashIsEmpty() const = 0;
    // None before the first load.
    virtual std::optional<LoadResult> loadOutcome() const = 0;
    // Reads everything from the store again.
    virtual void reloadStore() = 0;
    virtual const FileHistory& history() const = 0;

    virtual std::optional<std::string> currentProject() const = 0;
    virtual void selectProject(const std::string& name) = 0;
    virtual void clearSecretSelection() = 0;
    // Creates and selects the project; none when it is now the selected project, else the
    // sentence that says why not, shown by the name field instead of in an alert.
    virtual std::optional<std::string> createSetupProject(const std::string& name) = 0;

    virtual const std::optional<AppAlert>& alert() const = 0;
    // Shows the error as the alert.
    virtual void showError(const std::exception& error) = 0;
    // Why changes are paused, in the user's words.
    virtual std::string waitingForSyncMessage() const = 0;
    // A sheet, a file review or the PATH check is up.
    virtual bool hasSheetOpen() const = 0;
    // Unsaved input or a sheet.
    virtual bool hasOpenWork() const = 0;
    // A restore from Recently Deleted waits for the user's answer about a clash.
    virtual bool restoreConflictWaits() const = 0;

    // What setup and the checklist start in the other areas.
    virtual void openAddSecretSheet() = 0;
    virtual void openImportSheet() = 0;
    virtual void openTurnOnBackupsSheet() = 0;
    virtual void openBackupPasswordSheet() = 0;
    virtual void installKelto(std::optional<std::string> loginShell) = 0;
    virtual void addAgentInstructionsFromSetup() = 0;
    // Copies the setup prompt for other agents and marks it copied.
    virtual void copySetupPromptFromSetup() = 0;

    // None without a backup controller.
    virtual std::optional<BackupStatus> backupStatus() const = 0;
    // Whether backups are on by the key record; none without a backup controller or while the
    // key item has not been read.
    virtual std::optional<bool> arrivedBackupKey() const = 0;
    // Reads the backup key item again and hands it to the backups.
    virtual void applyBackupKeyItem() = 0;
};

} // namespace orrindel
