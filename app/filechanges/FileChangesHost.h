#pragma once

#include "app/model/AppAlert.h"

#include <exception>
#include <optional>

namespace orrindel {

// What the file changes and the PATH check need from the application around them: the main
// and setup windows' alert, and whether another change is open there.
class FileChangesHost {
  public:
    virtual ~FileChangesHost() = default;

    virtual void setAlert(std::optional<AppAlert> value) = 0;
    // Shows the error as the alert.
    virtual void showError(const std::exception& error) = 0;
    // A sheet, a file review or the PATH check is up.
    virtual bool hasSheetOpen() const = 0;
};

} // namespace orrindel
