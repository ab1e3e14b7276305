#pragma once

#include "app/onboarding/OnboardingHost.h"

namespace orrindel {

class AppModel;

// What setup, the checklist and the sync wait ask of the application, answered from the
// application model's other areas.
class OnboardingLink final : public OnboardingHost {
  public:
    explicit OnboardingLink(AppModel& app) : app_(app) {}

    const std::vector<std::string>& loadedProjects() const override;
    const std::map<std::string, int>& loadedCounts() const override;
    std::size_t loadedSecretTotal() const override;
    bool loadedTrashIsEmpty() const override;
    std::optional<LoadResult> loadOutcome() const override;
    void reloadStore() override;
    const FileHistory& history() const override;

    std::optional<std::string> currentProject() const override;
    void selectProject(const std::string& name) override;
    void clearSecretSelection() override;
    std::optional<std::string> createSetupProject(const std::string& name) override;

    const std::optional<AppAlert>& alert() const override;
    void showError(const std::exception& error) override;
    std::string waitingForSyncMessage() const override;
    bool hasSheetOpen() const override;
    bool hasOpenWork() const override;
    bool restoreConflictWaits() const override;

    void openAddSecretSheet() override;
    void openImportSheet() override;
    void openTurnOnBackupsSheet() override;
    void openBackupPasswordSheet() override;
    void installKelto(std::optional<std::string> loginShell) override;
    void addAgentInstructionsFromSetup() override;
    void copySetupPromptFromSetup() override;

    std::optional<BackupStatus> backupStatus() const override;
    std::optional<bool> arrivedBackupKey() const override;
    void applyBackupKeyItem() override;

  private:
    AppModel& app_;
};

} // namespace orrindel
