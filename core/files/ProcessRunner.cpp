#include "core/files/ProcessRunner.h"

#include "core/files/ChildProcess.h"
#include "core/files/FileErrors.h"
#include "core/files/Utf8Text.h"
#include "core/platform/UniqueFd.h"
#include "core/platform/Uuid.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace orrindel {
namespace {

namespace fs = std::filesystem;

// The user's temporary folder: the TMPDIR given to the child, else this process's
// $XDG_RUNTIME_DIR, $TMPDIR or /tmp.
fs::path temporaryFolder(const std::map<std::string, std::string>& environment) {
    if (auto it = environment.find("TMPDIR"); it != environment.end() && !it->second.empty())
        return it->second;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "/tmp";
}

// The private file that takes the child's output, removed again on every path.
class OutputFile {
  public:
    explicit OutputFile(fs::path path) : path_(std::move(path)) {
        int fd;
        do
            fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        while (fd < 0 && errno == EINTR);
        fd_.reset(fd);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (fd_) {
            fd_.reset();
            ::unlink(path_.c_str());
        }
    }

    int fd() const { return fd_.get(); }

  private:
    fs::path path_;
    UniqueFd fd_;
};

} // namespace

std::optional<std::string> runCapturingOutput(const std::string& executable,
                                              const std::vector<std::string>& arguments,
                                              const std::map<std::string, std::string>& environment,
                                              ProcessLimits limits) {
    // A file rather than a pipe: programs that the shell leaves running in the background may
    // write to it after the shell has ended, and must not be ended by SIGPIPE for it.
    OutputFile output(temporaryFolder(environment) / ("orrindel-path-" + randomUuid()));
    if (output.fd() < 0)
        return std::nullopt;
    const auto deadline = ChildProcess::Clock::now() + limits.limit;
    ChildProcess child(executable, arguments, environment, output.fd());
    if (!child.started())
        return std::nullopt;
    if (!child.waitForExit(deadline)) {
        child.stop(limits.grace);
        return std::nullopt;
    }
    try {
        return decodeUtf8Replacing(toString(readAll(output.fd())));
    } catch (const FileWriteError&) {
        return std::nullopt;
    }
}

} // namespace orrindel
