#pragma once

#include "app/common/WindowPresentations.h"
#include "app/shell/views/SceneWindow.h"

#include <functional>
#include <memory>
#include <string>

namespace orrindel {

class AppModel;
class SettingsStore;
class UpdateController;

namespace kit {
class AccentStore;
}

// What the application's windows are made with.
struct SceneServices {
    AppModel& model;
    SettingsStore& settings;
    kit::AccentStore& accents;
    UpdateController& updates;
    // Opens or brings forward the window with the id ("main", "setup", "settings").
    std::function<void(const std::string& id)> openWindow;
    // Closes a window without asking about unsaved input.
    std::function<void(QWidget* window)> closeWindow;
};

// The sheets that the main and setup windows show when the model asks for them, each made by
// its own part of the application.
WindowPresentations::Sheets windowSheets();

// The application's three windows with their titles, sizes and content.
std::unique_ptr<SceneWindow> makeMainWindow(const SceneServices& services);
std::unique_ptr<SceneWindow> makeSetupWindow(const SceneServices& services);
std::unique_ptr<SceneWindow> makeSettingsWindow(const SceneServices& services);

} // namespace orrindel
