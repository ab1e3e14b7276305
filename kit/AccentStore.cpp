/*
 * Reads and writes the accent id under one settings key; an unknown id is stored as given and
 * meets the fallback only in accent().
 */
#include "kit/AccentStore.h"

#include <QSettings>

namespace orrindel::kit {

AccentStore::AccentStore(QSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

QString AccentStore::storedID() const {
    return settings_.value(key).toString();
}

void AccentStore::setStoredID(const QString& id) {
    settings_.setValue(key, id);
    // Sent after the write, so a slot reading storedID() gets the new id.
    emit changed();
}

Accent AccentStore::accent(const std::optional<QString>& storedID, const Accent& fallback) {
    return Accent::preset(storedID).value_or(fallback);
}

} // namespace orrindel::kit
