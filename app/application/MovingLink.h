/*
 * Declares the adapter through which the moving code reaches the application without depending on
 * AppModel itself. It holds one reference and no other state, and its overrides split into reading
 * lists and selection, changing the selection or order, and the gates around a change.
 */
#pragma once

#include "app/moving/MovingHost.h"

namespace orrindel {

class AppModel;

// What moving, copying and drops ask of the application, answered from the loaded library, the
// selection and the application model's frame.
class MovingLink final : public MovingHost {
  public:
    explicit MovingLink(AppModel& app) : app_(app) {}

    SecretStore& store() const override;
    const std::vector<std::string>& projects() const override;
    const std::vector<SecretSummary>& allSummaries() const override;
    std::optional<double> nextPosition(const std::string& project) const override;

    const std::optional<std::string>& selectedProject() const override;
    std::optional<SecretSummary> selectedSummary() const override;
    std::set<std::string> chosenSecretIDs() const override;
    void chooseSecrets(std::set<std::string> ids) override;
    void showMovedSecrets(const std::string& project, std::set<std::string> ids) override;
    std::vector<SecretSummary> listedSecrets() const override;
    bool listTakesManualOrder() const override;
    void reorderProjects(int index, int destination) override;

    bool detailHasUnsavedChanges() const override;
    void showUnsavedChangesAlert(std::string message) override;
    void setAlert(std::optional<AppAlert> value) override;
    bool changesArePaused() const override;
    // True means stop, the opposite sense of perform, where true means the body ran to its end.
    bool refuseWhilePaused() override;
    bool perform(const std::function<void()>& body) override;

  private:
    // Not owned: the application model owns this link and must outlive it.
    AppModel& app_;
};

} // namespace orrindel
