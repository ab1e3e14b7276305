#pragma once

#include "app/model/AppAlert.h"
#include "app/model/LoadResult.h"
#include "app/model/OperationOutcome.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/SecretSummary.h"

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel {

class SecretStore;

// What editing secrets and projects needs from the application around it: the store, the loaded
// projects, the selection and the secret editor's state, the window's alert, the gates and the
// frame of an operation.
class EditingHost {
  public:
    virtual ~EditingHost() = default;

    virtual SecretStore& store() const = 0;
    virtual const std::vector<std::string>& projects() const = 0;
    virtual const std::map<std::string, ProjectMetadata>& projectMetadata() const = 0;
    // The manual position for a secret appended to the project; none when none of its secrets
    // has one.
    virtual std::optional<double> nextPosition(const std::string& project) const = 0;

    virtual const std::optional<std::string>& selectedProject() const = 0;
    virtual void setSelectedProject(std::optional<std::string> value) = 0;
    virtual void setSelectedSecretIDs(std::set<std::string> value) = 0;
    // The secret under the editor's unsaved changes after it vanished from the store.
    virtual const std::optional<SecretSummary>& orphanedSummary() const = 0;
    virtual void setOrphanedSummary(std::optional<SecretSummary> value) = 0;
    virtual bool detailHasUnsavedChanges() const = 0;
    virtual void showUnsavedChangesAlert(std::string message) = 0;

    virtual const std::optional<AppAlert>& alert() const = 0;
    // Shows the error as the alert.
    virtual void showError(std::exception_ptr error) = 0;
    // True when the caller must stop; shows "Changes are paused" unless an alert is up.
    virtual bool refuseWhilePaused() = 0;
    // The same refusal as the outcome of the refused operation; none while changes go ahead.
    virtual std::optional<OperationOutcome> refusalWhilePaused() = 0;
    // Refuses while paused; otherwise runs body, shows its failure, notes the change and
    // reloads. Done when the body ran to its end.
    virtual OperationOutcome perform(const std::function<void()>& body) = 0;
    // Tells the backups that the store may have changed.
    virtual void noteChange() = 0;
    virtual LoadResult reload() = 0;
};

} // namespace orrindel
