/*
 * Stores settings through QSettings, and on each write syncs before announcing the key, so a
 * listener reading back sees the new state.
 */
#include "app/shell/IniSettingsStore.h"

namespace orrindel {

IniSettingsStore::IniSettingsStore(const QString& iniFile, QObject* parent)
    : SettingsStore(parent), settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {
}

QVariant IniSettingsStore::value(const QString& key) const {
    return settings_->value(key);
}

bool IniSettingsStore::contains(const QString& key) const {
    return settings_->contains(key);
}

// The signal goes out even when the value is the same as before.
void IniSettingsStore::setValue(const QString& key, const QVariant& value) {
    settings_->setValue(key, value);
    settings_->sync();
    emit changed(key);
}

void IniSettingsStore::remove(const QString& key) {
    settings_->remove(key);
    settings_->sync();
    emit changed(key);
}

} // namespace orrindel
