#pragma once

#include "app/model/AppAlert.h"
#include "app/model/LoadResult.h"
#include "app/model/OperationOutcome.h"
#include "core/store/SecretSummary.h"
#include "core/store/TrashEntry.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

class SecretStore;

// What deleting and Recently Deleted need from the application around them: the store, the
// listed entries, the selection, the window's alert, the gates and the frame of an operation.
class DeletionHost {
  public:
    virtual ~DeletionHost() = default;

    virtual SecretStore& store() const = 0;
    // Recently Deleted as the last load listed it.
    virtual const std::vector<TrashEntry>& trashEntries() const = 0;

    virtual const std::optional<std::string>& selectedProject() const = 0;
    virtual void setSelectedProject(std::optional<std::string> value) = 0;
    // The secret the detail pane shows.
    virtual std::optional<SecretSummary> selectedSummary() const = 0;
    virtual bool detailHasUnsavedChanges() const = 0;
    virtual void showUnsavedChangesAlert(std::string message) = 0;

    virtual void setAlert(std::optional<AppAlert> value) = 0;
    // Shows the error as the alert.
    virtual void showError(std::exception_ptr error) = 0;

    // Changes wait for another computer's secrets or the setup choice.
    virtual bool changesArePaused() const = 0;
    // True when the caller must stop; shows "Changes are paused" unless an alert is up.
    virtual bool refuseWhilePaused() = 0;
    // Refuses while paused; otherwise runs body, shows its failure, notes the change and
    // reloads. Done when the body ran to its end.
    virtual OperationOutcome perform(const std::function<void()>& body) = 0;
    // Tells the backups that the store may have changed.
    virtual void noteChange() = 0;
    virtual LoadResult reload() = 0;
    // Backups are on, so a copy of what is removed for good may still be in them.
    virtual bool backupsAreOn() const = 0;
};

} // namespace orrindel
