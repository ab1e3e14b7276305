#pragma once

#include "app/common/FileDialogFolder.h"
#include "app/model/Panels.h"

#include <memory>

namespace orrindel {

// The open and save panels as Qt's own (non-native) file dialogs, so they look and behave the
// same on every desktop. A panel is window-modal over the active window, or a window of its own
// when no window is active.
class DialogPanels : public Panels {
  public:
    void run(const PanelRequest& request, Done done) override;

  private:
    // Shared with the dialogs still open, which may outlive a panel.
    std::shared_ptr<FileDialogFolder> folder_ = std::make_shared<FileDialogFolder>();
};

} // namespace orrindel
