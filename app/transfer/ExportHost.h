#pragma once

#include "app/model/AppAlert.h"

#include <exception>
#include <optional>
#include <string>

namespace orrindel {

struct FileHistory;
class SecretStore;

// What the export flows need from the application around them: the store, the file history,
// the window's alert and the gates that say whether an export may open now.
class ExportHost {
  public:
    virtual ~ExportHost() = default;

    virtual SecretStore& store() const = 0;
    virtual const FileHistory& history() const = 0;
    // Reads the file history again after a file was changed.
    virtual void reloadFileHistory() = 0;

    virtual const std::optional<AppAlert>& alert() const = 0;
    virtual void setAlert(std::optional<AppAlert> value) = 0;
    // Shows the error as the alert.
    virtual void showError(const std::exception& error) = 0;

    virtual bool showsOnboarding() const = 0;
    // Nothing else that is open keeps an export from opening now.
    virtual bool canStartExport() const = 0;
    // Why an export can't open now, ending in `action` ("run kelto export again").
    virtual std::string pausedExportMessage(const std::string& action) const = 0;
};

} // namespace orrindel
