#pragma once

#include "app/common/FileDialogFolder.h"
#include "app/model/Panels.h"

#include <memory>

namespace orrindel {

// The open and save panels as Qt's own (non-native) file dialogs, so they look and behave the
// same on every desktop. A panel is window-modal over the window of ours in front, also while
// another program is active; a window of its own only when none of ours is on screen.
class DialogPanels : public Panels {
  public:
    void run(const PanelRequest& request, Done done) override;

  private:
    // Shared with the dialogs still open, which may outlive a panel.
    std::shared_ptr<FileDialogFolder> folder_ = std::make_shared<FileDialogFolder>();
};

} // namespace orrindel
