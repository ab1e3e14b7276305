#pragma once

#include <exception>
#include <string>

namespace orrindel {

// Why a .env file was not written. The message is the sentence the user reads.
class EnvWriteError : public std::exception {
  public:
    enum class Case {
        notAnEnvName,
        folderUnavailable,
        notAFile,
        notRegularFile,
        exists,
        changedSincePreview,
        trashFailed,
        leftoverTrashFailed,
        writeFailed,
        volumeUnsupported,
        commitFailedAfterTrash,
    };

    static EnvWriteError notAnEnvName(std::string name) {
        return {Case::notAnEnvName, std::move(name)};
    }
    static EnvWriteError folderUnavailable(std::string path) {
        return {Case::folderUnavailable, std::move(path)};
    }
    static EnvWriteError notAFile(std::string name) { return {Case::notAFile, std::move(name)}; }
    // A pipe, a socket or a device: `what` says which, as "a pipe".
    static EnvWriteError notRegularFile(std::string name, std::string what) {
        return {Case::notRegularFile, std::move(name), std::move(what)};
    }
    static EnvWriteError exists(std::string name) { return {Case::exists, std::move(name)}; }
    static EnvWriteError changedSincePreview(std::string name) {
        return {Case::changedSincePreview, std::move(name)};
    }
    static EnvWriteError trashFailed(std::string reason) {
        return {Case::trashFailed, std::move(reason)};
    }
    // A file that a write cut short left in the folder (its path within the folder) stayed
    // there, so the write did not go ahead.
    static EnvWriteError leftoverTrashFailed(std::string leftover, std::string reason) {
        return {Case::leftoverTrashFailed, std::move(leftover), std::move(reason)};
    }
    static EnvWriteError writeFailed(std::string reason) {
        return {Case::writeFailed, std::move(reason)};
    }
    static EnvWriteError volumeUnsupported(std::string path) {
        return {Case::volumeUnsupported, std::move(path)};
    }
    static EnvWriteError commitFailedAfterTrash(std::string trashPath, std::string temporaryPath) {
        return {Case::commitFailedAfterTrash, std::move(trashPath), std::move(temporaryPath)};
    }

    Case kind() const { return case_; }
    const std::string& first() const { return first_; }
    const std::string& second() const { return second_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const EnvWriteError& a, const EnvWriteError& b) {
        return a.case_ == b.case_ && a.first_ == b.first_ && a.second_ == b.second_;
    }

  private:
    EnvWriteError(Case c, std::string first, std::string second = {});

    Case case_;
    std::string first_;
    std::string second_;
    std::string message_;
};

} // namespace orrindel
