#pragma once

#include "core/platform/UniqueFd.h"
#include "core/store/ResolvedVariable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrindel {

enum class FolderState { missing, safe, unsafe };

// lstat-based: a real directory owned by the real user; with `requirePrivate` also no group or
// other permission bits.
FolderState folderState(const std::string& path, bool requirePrivate);

// The last non-empty "/"-separated piece of a stored file name; "file" for nothing, "." or "..".
std::string safeFileName(const std::optional<std::string>& storedName);

// Signal 0 reaches the process, or it exists but belongs to someone else.
bool processIsAlive(pid_t pid);

// One run's private folder and the file written for each file secret.
struct MaterializedRun {
    std::string directory;
    std::map<std::string, std::string> paths;
    // The folder open with a shared lock on it. The descriptor stays open across exec, so the
    // command and whatever it starts hold the lock too: the folder is in use for as long as any
    // of them lives, also after the tool itself was killed.
    std::shared_ptr<UniqueFd> hold;

    // Removes the folder with everything in it; errors are ignored (a later sweep retries).
    void remove() const;
};

// Writes file secrets into per-run folders under `root` and sweeps folders of runs that are gone.
class FileMaterializer {
  public:
    class UnsafeRoot : public std::runtime_error {
      public:
        explicit UnsafeRoot(std::string path);
        const std::string& path() const { return path_; }
        friend bool operator==(const UnsafeRoot& a, const UnsafeRoot& b) {
            return a.path_ == b.path_;
        }

      private:
        std::string path_;
    };

    using RandomSource = std::function<std::uint32_t()>;

    explicit FileMaterializer(std::string root, RandomSource random = {});

    const std::string& root() const { return root_; }

    // Removes the run folders whose tool is no longer alive and whose lock nobody holds (folders
    // of earlier versions have none).
    void sweepStaleRuns(const std::function<bool(pid_t)>& isAlive) const;
    MaterializedRun materialize(const std::vector<ResolvedVariable>& variables, pid_t pid) const;

  private:
    void ensureRoot() const;

    std::string root_;
    RandomSource random_;
};

} // namespace orrindel
