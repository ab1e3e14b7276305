#pragma once

#include <QWidget>

#include <functional>

namespace orrindel {

class AppModel;
class SettingsStore;

// What the setup pages are made with besides the model.
struct OnboardingContext {
    AppModel& model;
    // The application's settings: the icon the user chose.
    SettingsStore& settings;
    // Opens the settings window (its tab is chosen by the button that calls it).
    std::function<void()> openSettings;
    // Lets the user pick a backup file and restore it, over the window given; empty: the
    // waiting page offers no restore.
    std::function<void(QWidget* window)> restoreBackup;
};

} // namespace orrindel
