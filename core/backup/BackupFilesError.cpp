/*
 * Turns a failure case, its subject and its reason into the sentence shown to the user. The
 * constructor builds the sentence once, so message() and what() only return stored text.
 */
#include "core/backup/BackupFilesError.h"

namespace orrindel {
namespace {

std::string messageFor(BackupFilesError::Case c, const std::string& subject,
                       const std::string& reason) {
    using Case = BackupFilesError::Case;
    // With no default branch, compilers can warn when a new case has no sentence; the empty return
    // below serves only values outside the enum.
    switch (c) {
    case Case::exists:
        return subject + " already exists, so Orrindel wrote nothing. Pick another name.";
    case Case::notVerified:
        return "Orrindel wrote the backup but could not confirm it by reading it back. It was left "
               "at " +
               subject + ". Do not rely on it; make a new backup.";
    case Case::folderUnavailable:
        // Without this test a missing reason would print as "()".
        if (!reason.empty())
            return "Orrindel can't use " + subject + " as a backup folder (" + reason +
                   "). Nothing was written.";
        return "Orrindel can't use " + subject + " as a backup folder. Nothing was written.";
    case Case::writeFailed:
        return "Orrindel couldn't write the backup on \u201c" + subject + "\u201d (" + reason +
               "). Nothing was written.";
    case Case::tooLarge:
        return "Your secrets are too large for one backup (over 256 MB). Nothing was written.";
    }
    return {};
}

} // namespace

// messageFor reads the members, since the parameters have been moved from; this needs `message_`
// declared last.
BackupFilesError::BackupFilesError(Case c, std::string subject, std::string reason)
    : case_(c), subject_(std::move(subject)), reason_(std::move(reason)),
      message_(messageFor(case_, subject_, reason_)) {}

} // namespace orrindel
