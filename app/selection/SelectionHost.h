#pragma once

#include "app/model/AppAlert.h"

#include <optional>

namespace orrindel {

// What the selection needs from the application around it: the pause of changes, the window's
// alert, and the areas that follow the start of an edit.
class SelectionHost {
  public:
    virtual ~SelectionHost() = default;

    // Changes wait for another computer's secrets or the setup choice.
    virtual bool changesArePaused() const = 0;
    virtual void setAlert(std::optional<AppAlert> value) = 0;
    // The secret editor started holding unsaved changes.
    virtual void unsavedChangesBegan() = 0;
};

} // namespace orrindel
