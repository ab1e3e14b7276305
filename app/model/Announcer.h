#pragma once

#include <string>

namespace orrindel {

// Spoken feedback for assistive technology ("Copied").
class Announcer {
  public:
    virtual ~Announcer() = default;
    virtual void announce(const std::string& text) = 0;
};

} // namespace orrindel
