#pragma once

#include <exception>
#include <string>

namespace orrindel {

// The failures of the backup controller's actions. The message is the sentence the user reads.
class BackupControllerError : public std::exception {
  public:
    enum class Case {
        testFailed,
        testFileLeft,
        turnOnFileLeft,
        otherKey,
        off,
        alreadyOn,
        noBackup,
        keyChangedMeanwhile,
        keyNotVerified,
        keyUnreadable,
        passwordTooShort,
        passwordsDiffer,
        busy,
        turnedOnElsewhere,
        wrongCurrentPassword,
        newestIsOlderKey,
        keyChangedWhileChecking,
        waitingForSync,
    };

    // The test backup at `path` did not open to what was sealed.
    static BackupControllerError testFailed(std::string path) {
        return {Case::testFailed, std::move(path), {}};
    }
    // `message` of the failure that came after a test backup was written.
    static BackupControllerError testFileLeft(std::string message) {
        return {Case::testFileLeft, std::move(message), {}};
    }
    static BackupControllerError turnOnFileLeft(std::string message) {
        return {Case::turnOnFileLeft, std::move(message), {}};
    }
    // The short fingerprints of the file's key and of the current key.
    static BackupControllerError otherKey(std::string file, std::string current) {
        return {Case::otherKey, std::move(file), std::move(current)};
    }
    static BackupControllerError of(Case c) { return {c, {}, {}}; }

    Case kind() const { return case_; }
    // The path, the wrapped message, or the file's key of `otherKey`.
    const std::string& first() const { return first_; }
    // The current key of `otherKey`.
    const std::string& second() const { return second_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const BackupControllerError& a, const BackupControllerError& b) {
        return a.case_ == b.case_ && a.first_ == b.first_ && a.second_ == b.second_;
    }

  private:
    BackupControllerError(Case c, std::string first, std::string second);

    Case case_;
    std::string first_;
    std::string second_;
    std::string message_;
};

// The sentence for a change refused while changes wait for the backups of another computer.
inline std::string waitingForSyncMessage() {
    return BackupControllerError::of(BackupControllerError::Case::waitingForSync).message();
}

} // namespace orrindel
