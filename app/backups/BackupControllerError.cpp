/*
 * Builds the sentence a user reads for each failure of a backup action. The constructor composes
 * it once from the case and up to two texts and stores it, so message and what only hand out a
 * finished string.
 */
#include "app/backups/BackupControllerError.h"

namespace orrindel {
namespace {

// What `first` holds depends on the case: a path for testFailed, a whole sentence for the two
// file-left cases, a short fingerprint for otherKey. The cases with fixed sentences ignore both
// texts.
std::string messageFor(BackupControllerError::Case c, const std::string& first,
                       const std::string& second) {
    using C = BackupControllerError::Case;
    // Without a default label, a compiler that checks switches over enums can point out a new case
    // that has no sentence.
    switch (c) {
    case C::testFailed:
        return "The test backup at " + first +
               " didn't open to the same data, so nothing was changed. Do not rely on that file.";
    case C::testFileLeft:
        // The wrapped message must be a full sentence, because another follows it: "Backups are
        // off." becomes "Backups are off. A test backup made with the new password was left...".
        return first + " A test backup made with the new password was left in the backup folder; "
                       "it can be ignored or deleted by hand.";
    case C::turnOnFileLeft:
        return first + " A test backup made with the password you typed was left in the backup "
                       "folder; it can be ignored or deleted by hand.";
    case C::otherKey:
        return "That password doesn't open this backup. This file was made with backup key " +
               first + ", and the current backup key is " + second +
               ". Use the password that was in use when the file was made.";
    case C::off:
        return "Backups are off.";
    case C::alreadyOn:
        return "Backups are already on. Use Change Password to use a new password.";
    case C::noBackup:
        return "There is no backup in the backup folder yet.";
    case C::keyChangedMeanwhile:
        return "The backup password was changed on another computer at the same moment, so yours "
               "wasn't saved. Try again.";
    case C::keyNotVerified:
        return "Orrindel saved the backup key but couldn't read it back. Check Backups in "
               "Settings.";
    case C::keyUnreadable:
        return "The backup key in the keyring couldn't be read.";
    case C::passwordTooShort:
        return "Use at least 12 characters. A passphrase of several words is easier to remember.";
    case C::passwordsDiffer:
        return "The two passwords don't match.";
    case C::busy:
        return "Another backup action is still running. Try again when it has finished.";
    case C::turnedOnElsewhere:
        // Already mentions the file left behind, so wrapping this message in turnOnFileLeft would
        // say it twice.
        return "Backups were turned on from another computer first. Use that password here. A "
               "test backup made with the password you typed was left in the backup folder; it "
               "can be ignored or deleted by hand.";
    case C::wrongCurrentPassword:
        return "That's not your current backup password.";
    case C::newestIsOlderKey:
        return "That is the current backup password, but the newest backup here was made with "
               "an earlier one. Back Up Now makes one with the current password.";
    case C::keyChangedWhileChecking:
        return "The backup key changed while checking. Try again.";
    case C::waitingForSync:
        // waitingForSyncMessage returns this same text, so a new wording here reaches its callers
        // too.
        return "This computer is waiting for your secrets from your other computer. Changes are "
               "paused until you confirm everything has arrived.";
    }
    return {};
}

} // namespace

// The message is built from the members, since the parameters have been moved from by then. That
// relies on message_ being declared after case_, first_ and second_, as members are initialised in
// order of declaration.
BackupControllerError::BackupControllerError(Case c, std::string first, std::string second)
    : case_(c), first_(std::move(first)), second_(std::move(second)),
      message_(messageFor(case_, first_, second_)) {}

} // namespace orrindel
