#pragma once

#include <functional>
#include <string>

namespace orrindel {

// Asks the owner to authenticate afresh; calls its second argument once, on the main thread,
// with the answer. Every reveal and copy of a value waits for it.
using AuthenticateFresh =
    std::function<void(const std::string& reason, std::function<void(bool)> done)>;
// Copies a value as concealed text, cleared after a while.
using CopySecretText = std::function<void(const std::string& text)>;

} // namespace orrindel
