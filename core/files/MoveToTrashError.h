#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

namespace orrindel {

// Why a file could not be moved to the Trash; the text is the user's sentence.
class MoveToTrashError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;

    // The sentence with the system's words for the error number.
    static MoveToTrashError withErrno(const std::string& sentence, int error) {
        return MoveToTrashError(sentence + " (" + std::strerror(error) + ").");
    }
};

} // namespace orrindel
