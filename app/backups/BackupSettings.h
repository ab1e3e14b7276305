#pragma once

#include "core/store/Date.h"

#include <QSettings>

#include <optional>
#include <string>
#include <variant>

namespace orrindel {

// The backup controller's settings in the application's QSettings. The INI file keeps texts and
// dates with their type but gives Booleans back as text, so each kind is read by an explicit
// rule and a value of another kind reads as absent.
class BackupSettings {
  public:
    static constexpr const char* backupFolder = "backupFolder";
    static constexpr const char* lastBackupAt = "lastBackupAt";
    static constexpr const char* lastBackupHash = "lastBackupHash";
    static constexpr const char* lastBackupError = "lastBackupError";
    static constexpr const char* lastBackupErrorLasting = "lastBackupErrorLasting";
    static constexpr const char* backupPending = "backupPending";
    static constexpr const char* backupPendingSince = "backupPendingSince";
    static constexpr const char* confirmedBackupKeyFingerprint = "confirmedBackupKeyFingerprint";

    using Value = std::variant<bool, std::string, Date>;

    explicit BackupSettings(QSettings& settings) : settings_(settings) {}

    // A text, never a number or a date.
    std::optional<std::string> text(const char* key) const;
    // A Boolean, or its text "true" or "false" as the INI file gives it back.
    std::optional<bool> flag(const char* key) const;
    // A date; texts and numbers are not dates.
    std::optional<Date> date(const char* key) const;

    // Present: stored under the key; absent: the key is removed.
    void write(const char* key, const std::optional<Value>& value);

  private:
    QSettings& settings_;
};

} // namespace orrindel
