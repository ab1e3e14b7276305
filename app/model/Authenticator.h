#pragma once

#include <functional>
#include <string>

namespace orrindel {

// Asks the device owner to prove who they are, showing why. Every request asks afresh: nothing
// is remembered between requests (remembering belongs to the idle lock above this layer).
class Authenticator {
  public:
    virtual ~Authenticator() = default;

    // Calls done exactly once, on the main thread, with true only when the owner authenticated;
    // a cancel or any failure gives false. May call done before returning.
    virtual void authenticate(const std::string& reason, std::function<void(bool)> done) = 0;
};

} // namespace orrindel
