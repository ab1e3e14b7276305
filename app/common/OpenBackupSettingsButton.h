#pragma once

#include "app/application/AppModel.h"

#include "kit/CorvoButton.h"

#include <functional>

namespace orrindel {

// "Open Settings": opens the settings window on its Backups tab, unless that window is busy
// reviewing a file change, which keeps its own tab.
class OpenBackupSettingsButton : public kit::CorvoButton {
    Q_OBJECT
  public:
    // `openSettings` opens the settings window or brings it to the front.
    OpenBackupSettingsButton(AppModel& model, std::function<void()> openSettings,
                             QWidget* parent = nullptr);

    void setOpenSettings(std::function<void()> openSettings) {
        openSettings_ = std::move(openSettings);
    }

    // Whether pressing the button may switch the settings window's tab.
    static bool maySwitchTab(const AppModel& model);

  private:
    void press();

    AppModel& model_;
    std::function<void()> openSettings_;
};

} // namespace orrindel
