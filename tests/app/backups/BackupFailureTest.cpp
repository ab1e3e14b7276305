/*
 * Checks the short text made from a backup error and whether that error counts as lasting, using a
 * table of errors with both expected answers.
 */
#include "app/backups/BackupFailure.h"

#include "app/backups/BackupControllerError.h"
#include "core/backup/BackupError.h"
#include "core/backup/BackupFilesError.h"
#include "core/store/StoreError.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

TEST(BackupFailure, ShortTextsNameNoPathOrStatus) {
    struct Case {
        std::exception_ptr error;
        std::string text;
        bool lasting;
    };
    // Of these cases, tooLarge alone keeps its own message and is lasting. The folder path and the
    // keyring status given to the next two must not appear in the text. The last case throws an
    // int, so even something that is not a std::exception must get the general text.
    const Case cases[] = {
        {std::make_exception_ptr(BackupFilesError::tooLarge()),
         BackupFilesError::tooLarge().message(), true},
        {std::make_exception_ptr(BackupFilesError::folderUnavailable("/home/ada/Backups")),
         "Orrindel couldn't write or check a backup in the backup folder.", false},
        {std::make_exception_ptr(StoreError::unavailable("status -25300")),
         "Orrindel couldn't read everything in the keyring.", false},
        {std::make_exception_ptr(BackupError(BackupError::Case::sealFailed)),
         "The last backup didn't work.", false},
        {std::make_exception_ptr(BackupControllerError::of(BackupControllerError::Case::off)),
         "The last backup didn't work.", false},
        {std::make_exception_ptr(42), "The last backup didn't work.", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lastErrorText(c.error), c.text);
        EXPECT_EQ(isLastingError(c.error), c.lasting) << c.text;
    }
}

} // namespace
} // namespace orrindel
