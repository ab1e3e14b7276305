#pragma once

#include <string>

namespace orrindel {

// The title and message of an operation on several secrets that stopped at one of them.
struct PartialFailure {
    std::string title;
    std::string message;
};

} // namespace orrindel
