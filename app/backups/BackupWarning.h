#pragma once

#include "core/store/Date.h"

#include <optional>
#include <string>

namespace orrindel {

// What the backup warning reports.
enum class BackupProblem { keyChangedElsewhere, failing, stale };

// Everything the warning is computed from, read at one moment.
struct BackupWarningFacts {
    bool isOn = false;
    bool isPending = false;
    std::optional<std::string> lastError;
    // The setting "lastBackupErrorLasting".
    bool lastErrorLasting = false;
    std::optional<std::string> keyChangedNotice;
    // The setting "backupPendingSince".
    std::optional<Date> pendingSince;
    std::optional<Date> lastBackupAt;
    bool busy = false;
    Date now;
};

std::optional<BackupProblem> backupProblem(const BackupWarningFacts& facts);
// The line of the backup warning bar, or nothing when backups need no attention.
std::optional<std::string> backupWarning(const BackupWarningFacts& facts);

} // namespace orrindel
