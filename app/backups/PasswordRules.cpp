/*
 * Checks a new backup password and words the first failed rule through BackupControllerError.
 */
#include "app/backups/PasswordRules.h"

#include "app/backups/BackupControllerError.h"
#include "core/backup/PasswordBytes.h"

namespace orrindel {

bool isLongEnoughPassword(std::string_view password) {
    // The limit is inclusive: a length of 12 passes and 11 does not.
    return passwordLength(password) >= minimumPasswordLength;
}

std::optional<std::string> newPasswordProblem(std::string_view password, std::string_view again) {
    using Case = BackupControllerError::Case;
    if (!isLongEnoughPassword(password))
        return BackupControllerError::of(Case::passwordTooShort).message();
    if (!samePassword(password, again))
        return BackupControllerError::of(Case::passwordsDiffer).message();
    return std::nullopt;
}

} // namespace orrindel
