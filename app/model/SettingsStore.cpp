/*
 * Adds typed reads and writes on top of the virtual value, setValue and remove, so storing and
 * announcing stay with the subclass that implements those.
 */
#include "app/model/SettingsStore.h"

namespace orrindel {

std::optional<QString> SettingsStore::text(const QString& key) const {
    QVariant stored = value(key);
    // Checks the stored type instead of converting, so a number or a Boolean reads as absent.
    if (!stored.isValid() || stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

bool SettingsStore::boolean(const QString& key) const {
    QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // The match is exact: "True" or "1" reads as false.
    if (stored.typeId() == QMetaType::QString)
        return stored.toString() == QLatin1String("true");
    return false;
}

void SettingsStore::setText(const QString& key, const QString& text) {
    setValue(key, text);
}

void SettingsStore::setBoolean(const QString& key, bool value) {
    setValue(key, value);
}

void SettingsStore::setOptionalText(const QString& key, const std::optional<QString>& text) {
    // An empty text that is present is stored, not removed.
    if (text)
        setText(key, *text);
    else
        remove(key);
}

} // namespace orrindel
