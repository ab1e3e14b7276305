#pragma once

#include <exception>
#include <string>

namespace orrindel {

// A failure of the tool itself: the sentence after "kelto: ", the exit status, and whether the
// usage text follows.
class KeltoError : public std::exception {
  public:
    KeltoError(std::string message, int exitCode, bool showUsage = false)
        : message(std::move(message)), exitCode(exitCode), showUsage(showUsage) {}

    const char* what() const noexcept override { return message.c_str(); }

    friend bool operator==(const KeltoError& a, const KeltoError& b) {
        return a.message == b.message && a.exitCode == b.exitCode && a.showUsage == b.showUsage;
    }

    std::string message;
    int exitCode;
    bool showUsage;
};

} // namespace orrindel
