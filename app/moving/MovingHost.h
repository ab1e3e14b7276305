#pragma once

#include "app/model/AppAlert.h"
#include "core/store/SecretSummary.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel {

class SecretStore;

// What moving, copying, drops and the manual order need from the application around them: the
// store and what the last load listed, the selection and the list as it shows, the window's
// alert, the gates and the frame of an operation.
class MovingHost {
  public:
    virtual ~MovingHost() = default;

    virtual SecretStore& store() const = 0;
    // The projects and secrets as the last load listed them.
    virtual const std::vector<std::string>& projects() const = 0;
    virtual const std::vector<SecretSummary>& allSummaries() const = 0;
    // The manual position for a secret appended to the project; none when none of its
    // secrets has one.
    virtual std::optional<double> nextPosition(const std::string& project) const = 0;

    virtual const std::optional<std::string>& selectedProject() const = 0;
    // The secret the detail pane shows.
    virtual std::optional<SecretSummary> selectedSummary() const = 0;
    virtual std::set<std::string> chosenSecretIDs() const = 0;
    virtual void chooseSecrets(std::set<std::string> ids) = 0;
    // Selects the project in the sidebar, then these of its secrets.
    virtual void showMovedSecrets(const std::string& project, std::set<std::string> ids) = 0;
    // The secrets the list shows now, in its order, and whether they may be dragged into order.
    virtual std::vector<SecretSummary> listedSecrets() const = 0;
    virtual bool listTakesManualOrder() const = 0;
    // Moves the project at `index` of `projects` to the offset `destination`; "shared" stays.
    virtual void reorderProjects(int index, int destination) = 0;

    virtual bool detailHasUnsavedChanges() const = 0;
    virtual void showUnsavedChangesAlert(std::string message) = 0;
    virtual void setAlert(std::optional<AppAlert> value) = 0;

    // Changes wait for another computer's secrets or the setup choice.
    virtual bool changesArePaused() const = 0;
    // True when the caller must stop; shows "Changes are paused" unless an alert is up.
    virtual bool refuseWhilePaused() = 0;
    // Refuses while paused; otherwise runs body, shows its failure, notes the change and
    // reloads. True when the body ran to its end.
    virtual bool perform(const std::function<void()>& body) = 0;
};

} // namespace orrindel
