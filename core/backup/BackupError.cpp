/*
 * Maps each BackupError case to the sentence the user reads. The sentences are string literals, so
 * what() allocates nothing, can keep its noexcept promise, and returns a pointer that outlives the
 * exception.
 */
#include "core/backup/BackupError.h"

namespace orrindel {

const char* BackupError::what() const noexcept {
    // Without a default label, compilers that check enum switches can warn when a new case has no
    // sentence.
    switch (case_) {
    case Case::notABackup:
        return "This file isn't an Orrindel backup.";
    case Case::unsupportedVersion:
        return "This backup was made by a newer Orrindel.";
    case Case::damaged:
        return "This backup is damaged or incomplete, so it can't be opened.";
    case Case::wrongPassword:
        return "That password doesn't open this backup.";
    case Case::keyDerivationFailed:
        return "Orrindel couldn't derive the backup key. Nothing was changed.";
    case Case::invalidParameters:
        return "The backup key settings aren't valid. Nothing was changed.";
    case Case::sealFailed:
        return "Orrindel couldn't encrypt the backup. Nothing was written.";
    case Case::tooLarge:
        return "This file is too large to be an Orrindel backup.";
    case Case::unreadable:
        return "Orrindel couldn't read this file.";
    case Case::notRestorable:
        return "This backup contains items Orrindel doesn't restore.";
    case Case::tooManyItems:
        return "This backup holds more than 100,000 items, so Orrindel doesn't restore it. "
               "Nothing was changed.";
    }
    // Reached only by a value outside the enumerators; the function must still return a valid
    // string, because message() builds a std::string from it.
    return "";
}

} // namespace orrindel
