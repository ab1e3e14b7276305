#pragma once

// The baseline of the application's start: KeePassXC opening a database with as many entries as
// the application shows secrets, in as many groups, unlocked with the password on its standard
// input; the first group's entries are in the root group, which it shows on opening.

#include "bench/app/WindowShown.h"

#include <optional>
#include <string>

namespace orrindel::bench {

// Makes the database with keepassxc-cli in `folder` and KeePassXC's settings in the session's
// configuration folder (no Secret Service, no update check); the run that opens it, its title
// awaited once the database shows unlocked. Nothing, with the reason on stderr, when KeePassXC
// isn't installed or the database couldn't be made.
std::optional<WindowRun> keePassXCRun(const std::string& folder, int groups, int entriesPerGroup);

} // namespace orrindel::bench
