#pragma once

#include <exception>
#include <string>

namespace orrindel {

// The failures of writing backup files into a folder. The message is the sentence the user reads.
class BackupFilesError : public std::exception {
  public:
    enum class Case { exists, notVerified, folderUnavailable, writeFailed, tooLarge };

    // A file name is taken.
    static BackupFilesError exists(std::string name) { return {Case::exists, std::move(name), {}}; }
    // The file at `path` was written but did not read back the same.
    static BackupFilesError notVerified(std::string path) {
        return {Case::notVerified, std::move(path), {}};
    }
    // `reason`: the system's, when it gave one.
    static BackupFilesError folderUnavailable(std::string path, std::string reason = {}) {
        return {Case::folderUnavailable, std::move(path), std::move(reason)};
    }
    static BackupFilesError writeFailed(std::string volume, std::string reason) {
        return {Case::writeFailed, std::move(volume), std::move(reason)};
    }
    static BackupFilesError tooLarge() { return {Case::tooLarge, {}, {}}; }

    Case kind() const { return case_; }
    // The name, path or volume concerned.
    const std::string& subject() const { return subject_; }
    // The system's reason of `writeFailed`, and of `folderUnavailable` when it gave one.
    const std::string& reason() const { return reason_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const BackupFilesError& a, const BackupFilesError& b) {
        return a.case_ == b.case_ && a.subject_ == b.subject_ && a.reason_ == b.reason_;
    }

  private:
    BackupFilesError(Case c, std::string subject, std::string reason);

    Case case_;
    std::string subject_;
    std::string reason_;
    std::string message_;
};

} // namespace orrindel
