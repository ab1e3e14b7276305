#pragma once

#include "core/tool/WriteAll.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace orrindel {

// The tool's standard output, every write checked: a listing or a script that didn't arrive (a
// full disk, a closed reader) ends the tool with a failure, as `ls` reports a write error,
// rather than with the status of a success.
class CheckedOutput {
  public:
    // `closedAtStart`: the descriptor was closed when the tool started, and holds /dev/null only
    // so that nothing else the tool opens takes its number; what is written to it fails as it
    // would on the closed descriptor.
    explicit CheckedOutput(int fd = 1, bool closedAtStart = false)
        : fd_(fd), closedAtStart_(closedAtStart) {}

    // Standard output, given the standard descriptors closed at start (one bit each, 1 << number).
    static CheckedOutput standardOutput(unsigned closedAtStart) {
        return CheckedOutput(1, (closedAtStart & (1u << 1)) != 0);
    }

    // Nothing more is written after a failure.
    void write(std::string_view text) {
        if (error_ != 0 || text.empty())
            return;
        error_ = closedAtStart_ ? EBADF : writeAll(fd_, text);
    }

    // The status to end with: `status` when everything was written. Otherwise a reader that went
    // away gives 141, as a broken pipe does elsewhere in the tool; any other failure is reported
    // on standard error and gives 1, unless `status` already is a failure.
    int finish(int status) const {
        if (error_ == 0)
            return status;
        if (error_ == EPIPE)
            return status != 0 ? status : 141;
        writeAll(2, "kelto: can't write to standard output: " + std::string(std::strerror(error_)) +
                        "\n");
        return status != 0 ? status : 1;
    }

  private:
    int fd_;
    bool closedAtStart_;
    int error_ = 0;
};

} // namespace orrindel
