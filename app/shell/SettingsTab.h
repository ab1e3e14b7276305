#pragma once

#include <QString>

#include <array>
#include <optional>

namespace orrindel {

// The tabs of the settings window, stored under "settingsTab" by their case names. Another
// window opens the settings on a tab by storing it first.
enum class SettingsTab { general, fileChanges, backups };

inline constexpr std::array<SettingsTab, 3> allSettingsTabs = {
    SettingsTab::general, SettingsTab::fileChanges, SettingsTab::backups};

inline constexpr const char* settingsTabKey = "settingsTab";

QString rawValue(SettingsTab tab);
// Exactly a case name gives its tab; anything else gives none.
std::optional<SettingsTab> settingsTabFromRaw(const QString& text);
// The tab the window opens on: the stored one, else General.
SettingsTab settingsTabOrDefault(const std::optional<QString>& stored);
QString title(SettingsTab tab);
// The symbol on the tab's button.
QString symbolName(SettingsTab tab);

} // namespace orrindel
