#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orrindel {

// An exclusive flock on a lock file, held until the object ends.
class FileLock {
  public:
    // Waits for the lock. On failure `error()` holds the sentence and nothing is held.
    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const std::optional<std::string>& error() const { return error_; }

  private:
    int fd_ = -1;
    std::optional<std::string> error_;
};

} // namespace orrindel
