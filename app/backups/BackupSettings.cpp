/*
 * Reads settings by checking the stored QVariant's exact type before converting it, and writes
 * each kind in the form its reader expects. Dates pass through QDateTime in whole milliseconds.
 */
#include "app/backups/BackupSettings.h"

#include <QDateTime>
#include <QString>

#include <cmath>

namespace orrindel {

std::optional<std::string> BackupSettings::text(const char* key) const {
    const QVariant value = settings_.value(key);
    // QVariant would convert a number or a date to text without complaint, so the type is tested
    // first.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString().toStdString();
}

std::optional<bool> BackupSettings::flag(const char* key) const {
    const QVariant value = settings_.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    // The match is exact: "TRUE" or "1" reads as absent, not as a Boolean.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<Date> BackupSettings::date(const char* key) const {
    const QVariant value = settings_.value(key);
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime time = value.toDateTime();
    if (!time.isValid())
        return std::nullopt;
    return Date::fromUnix(static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0);
}

void BackupSettings::write(const char* key, const std::optional<Value>& value) {
    if (!value) {
        settings_.remove(key);
        return;
    }
    if (const bool* flag = std::get_if<bool>(&*value)) {
        settings_.setValue(key, *flag);
    } else if (const std::string* text = std::get_if<std::string>(&*value)) {
        settings_.setValue(key, QString::fromStdString(*text));
    } else {
        // Rounds to the nearest millisecond, so 1000.1236 s is stored as 1000124 ms and reads back
        // as 1000.124 s.
        const auto ms = std::llround(std::get<Date>(*value).unixSeconds() * 1000.0);
        settings_.setValue(key, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
}

} // namespace orrindel
