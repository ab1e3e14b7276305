/*
 * Sorts a failed run's exception by rethrowing it and catching by type. The answers are a short
 * text fit for keeping, whether the failure will last, and whether the folder is to blame.
 */
#include "app/backups/BackupFailure.h"

#include "core/backup/BackupFilesError.h"
#include "core/store/StoreError.h"

namespace orrindel {

// Needs a non-null error. Only tooLarge passes its own message on; other file errors get a general
// sentence, and unknown types fall through to the last one.
std::string lastErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const BackupFilesError& e) {
        if (e.kind() == BackupFilesError::Case::tooLarge)
            return e.message();
        return "Orrindel couldn't write or check a backup in the backup folder.";
    } catch (const StoreError&) {
        return "Orrindel couldn't read everything in the keyring.";
    } catch (...) {
    }
    return "The last backup didn't work.";
}

bool isLastingError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const BackupFilesError& e) {
        return e.kind() == BackupFilesError::Case::tooLarge;
    } catch (...) {
    }
    return false;
}

bool isFolderError(std::exception_ptr error) {
    // Rethrowing a null pointer is undefined behaviour, so "no error" is answered before the try.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const BackupFilesError& e) {
        // A file that didn't read back stays where its sentence says, whatever folder comes next;
        // secrets too large are too large anywhere.
        using Case = BackupFilesError::Case;
        return e.kind() == Case::folderUnavailable || e.kind() == Case::writeFailed ||
               e.kind() == Case::exists;
    } catch (...) {
    }
    return false;
}

} // namespace orrindel
