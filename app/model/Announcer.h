#pragma once

#include <string>

namespace orrindel {

// Spoken feedback for assistive technology ("Copied").
class Announcer {
  public:
    virtual ~Announcer() = default;
    virtual void announce(const std::string& text) = 0;
};

// Where no assistive technology is reachable (the model without a window).
class SilentAnnouncer : public Announcer {
  public:
    void announce(const std::string&) override {}
};

} // namespace orrindel
