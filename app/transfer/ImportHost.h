#pragma once

#include "app/model/AppAlert.h"
#include "app/model/OperationOutcome.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

struct SecretSummary;

// What the import needs from the application around it: the loaded projects and secrets, the
// selection, the window's alert, the gates that say whether the Import sheet may open now, and
// the frame every change of stored data runs in.
class ImportHost {
  public:
    virtual ~ImportHost() = default;

    virtual const std::vector<std::string>& projects() const = 0;
    virtual const std::vector<SecretSummary>& allSummaries() const = 0;
    virtual const std::optional<std::string>& selectedProject() const = 0;
    // The manual position for a secret appended to the project; none when none of its secrets
    // has one.
    virtual std::optional<double> nextPosition(const std::string& project) const = 0;
    // Creates and selects the project; true when it is now the selected project.
    virtual bool createProject(const std::string& name) = 0;

    virtual const std::optional<AppAlert>& alert() const = 0;
    virtual void setAlert(std::optional<AppAlert> value) = 0;

    virtual bool showsOnboarding() const = 0;
    // Nothing else that is open keeps the Import sheet from opening now.
    virtual bool canShowImportSheet() const = 0;
    // Why an import can't open now, ending in `action` ("run kelto import again").
    virtual std::string pausedExportMessage(const std::string& action) const = 0;

    // True when stored data must not change now: changes are paused, or the secret editor holds
    // unsaved changes. The alert says why.
    virtual bool refuseStoreChanges() = 0;
    // Runs body as a change of stored data: shows its failure, marks the change for the backups
    // and reloads. Done when the body ran to its end.
    virtual OperationOutcome perform(const std::function<void()>& body) = 0;
};

} // namespace orrindel
