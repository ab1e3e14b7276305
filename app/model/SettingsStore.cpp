#include "app/model/SettingsStore.h"

namespace orrindel {

SettingsStore::SettingsStore(const QString& iniFile, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

QVariant SettingsStore::value(const QString& key) const {
    return settings_->value(key);
}

bool SettingsStore::contains(const QString& key) const {
    return settings_->contains(key);
}

std::optional<QString> SettingsStore::text(const QString& key) const {
    QVariant stored = settings_->value(key);
    if (!stored.isValid() || stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

bool SettingsStore::boolean(const QString& key) const {
    QVariant stored = settings_->value(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString)
        return stored.toString() == QLatin1String("true");
    return false;
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    settings_->setValue(key, value);
    settings_->sync();
    emit changed(key);
}

void SettingsStore::setText(const QString& key, const QString& text) {
    setValue(key, text);
}

void SettingsStore::setBoolean(const QString& key, bool value) {
    setValue(key, value);
}

void SettingsStore::setOptionalText(const QString& key, const std::optional<QString>& text) {
    if (text)
        setText(key, *text);
    else
        remove(key);
}

void SettingsStore::remove(const QString& key) {
    settings_->remove(key);
    settings_->sync();
    emit changed(key);
}

} // namespace orrindel
