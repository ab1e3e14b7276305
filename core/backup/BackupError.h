#pragma once

#include <exception>
#include <string>

namespace orrindel {

// The failures of backup cryptography, of reading backup files and of a backup's validation
// before a restore. The message is the sentence the user reads.
class BackupError : public std::exception {
  public:
    enum class Case {
        notABackup,
        unsupportedVersion,
        damaged,
        wrongPassword,
        keyDerivationFailed,
        invalidParameters,
        sealFailed,
        tooLarge,
        unreadable,
        notRestorable,
        tooManyItems,
    };

    explicit BackupError(Case c) : case_(c) {}

    Case kind() const { return case_; }
    const char* what() const noexcept override;
    std::string message() const { return what(); }

    friend bool operator==(const BackupError& a, const BackupError& b) {
        return a.case_ == b.case_;
    }

  private:
    Case case_;
};

} // namespace orrindel
