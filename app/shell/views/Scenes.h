#pragma once

#include "app/shell/views/SceneWindow.h"

#include <memory>

namespace orrindel {

class AppModel;

// The application's three windows with their titles and sizes, holding the content that exists
// so far.
std::unique_ptr<SceneWindow> makeMainWindow(AppModel& model);
std::unique_ptr<SceneWindow> makeSetupWindow();
std::unique_ptr<SceneWindow> makeSettingsWindow();

} // namespace orrindel
