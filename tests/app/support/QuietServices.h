#pragma once

// Stand-ins that do nothing, for pictures and measurements where no one answers a prompt,
// listens for an announcement or chooses a file: the application model requires every service,
// and these fill the ones such a program leaves out.

#include "app/application/AppModelSetup.h"
#include "tests/app/support/FakeServices.h"

#include <memory>
#include <optional>
#include <string>

namespace orrindel::fakes {

class SilentAnnouncer : public Announcer {
  public:
    void announce(const std::string&) override {}
};

// Cancels every panel at once.
class NoPanels : public Panels {
  public:
    void run(const PanelRequest&, Done done) override { done(std::nullopt); }
};

// Fills each service `setup` left out: an authenticator that refuses, a clipboard of its own,
// a silent announcer and panels that are cancelled.
inline void fillQuietServices(AppModelSetup& setup) {
    if (!setup.authenticator) {
        auto refusing = std::make_shared<FakeAuthenticator>();
        refusing->answer = false;
        setup.authenticator = std::move(refusing);
    }
    if (!setup.clipboard)
        setup.clipboard = std::make_shared<FakeClipboard>();
    if (!setup.announcer)
        setup.announcer = std::make_shared<SilentAnnouncer>();
    if (!setup.panels)
        setup.panels = std::make_shared<NoPanels>();
}

} // namespace orrindel::fakes
