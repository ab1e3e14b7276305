/*
 * Ties the settings tabs to three texts: the name they are stored under, the title shown and the
 * symbol. A stored name comes back through settingsTabOrDefault, which asks settingsTabFromRaw,
 * which compares against rawValue. Both directions thus share one set of names.
 */
#include "app/shell/SettingsTab.h"

namespace orrindel {

// These names outlive the run. Renaming one makes a value stored earlier unreadable, and the
// window then opens on General.
QString rawValue(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::fileChanges:
        return QStringLiteral("fileChanges");
    case SettingsTab::backups:
        return QStringLiteral("backups");
    }
    return {};
}

// The comparison is case-sensitive: "backups" gives its tab, "Backups" gives none. A tab missing
// from allSettingsTabs can't be found here, even if rawValue names it.
std::optional<SettingsTab> settingsTabFromRaw(const QString& text) {
    for (SettingsTab tab : allSettingsTabs)
        if (text == rawValue(tab))
            return tab;
    return std::nullopt;
}

SettingsTab settingsTabOrDefault(const std::optional<QString>& stored) {
    if (!stored)
        return SettingsTab::general;
    return settingsTabFromRaw(*stored).value_or(SettingsTab::general);
}

QString title(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("General");
    case SettingsTab::fileChanges:
        return QStringLiteral("File Changes");
    case SettingsTab::backups:
        return QStringLiteral("Backups");
    }
    return {};
}

QString symbolName(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gearshape");
    case SettingsTab::fileChanges:
        return QStringLiteral("clock.arrow.circlepath");
    case SettingsTab::backups:
        return QStringLiteral("externaldrive");
    }
    return {};
}

} // namespace orrindel
