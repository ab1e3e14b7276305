#pragma once

#include "core/platform/UniqueFd.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orrindel {

// The claim of being the one application of a namespace: an exclusive flock on the namespace's
// lock file, taken without waiting and held until the object ends (or the process does, which
// the kernel then releases however the process ended).
class InstanceLock {
  public:
    // Nothing held when another process holds the claim or the file can't be opened; error()
    // then tells which.
    static InstanceLock tryClaim(const std::filesystem::path& file);

    bool held() const { return static_cast<bool>(fd_); }
    // The sentence for a lock file that couldn't be used; absent when another process holds it.
    const std::optional<std::string>& error() const { return error_; }

  private:
    UniqueFd fd_;
    std::optional<std::string> error_;
};

} // namespace orrindel
