#pragma once

#include "app/model/AppAlert.h"
#include "app/model/LoadResult.h"
#include "core/store/SecretSummary.h"

#include <exception>
#include <optional>
#include <set>
#include <string>

namespace orrindel {

// What loading needs from the application around it: the selection it keeps valid for what was
// loaded, the window's alert, Recently Deleted's rows, and what follows each load.
class LibraryHost {
  public:
    virtual ~LibraryHost() = default;

    // The secret whose unsaved changes the editor holds, asked before a load; none without
    // unsaved changes.
    virtual std::optional<SecretSummary> unsavedEdit() const = 0;
    // Keeps the selection valid for what was just loaded; `editing` is what `unsavedEdit` gave
    // before the load.
    virtual void keepSelectionValid(const std::optional<SecretSummary>& editing) = 0;

    virtual const std::optional<AppAlert>& alert() const = 0;
    virtual void setAlert(std::optional<AppAlert> value) = 0;
    // Shows the error as the alert.
    virtual void showError(std::exception_ptr error) = 0;

    // The listed entries whose secret is still in place with the kept value and details, found
    // with each listing of Recently Deleted, before the entries are stored.
    virtual void trashEntriesInPlaceFound(std::set<std::string> ids) = 0;
    // After every assignment of the Recently Deleted entries, also of equal ones.
    virtual void trashEntriesAssigned() = 0;
    // After each load, with its outcome.
    virtual void loadFinished(LoadResult outcome) = 0;
};

} // namespace orrindel
