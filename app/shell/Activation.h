#pragma once

namespace orrindel {

class AppModel;

// Coming back to the application reads the store again (an additional computer that waits for
// its secrets looks for arrivals instead) and resumes the arrival polling; leaving it stops the
// polling. Coming back also looks again at what setup's steps depend on (the command's link,
// the agents' files).
void applicationBecameActive(AppModel& model);
void applicationResignedActive(AppModel& model);

// The keyring may have become readable (its service started, a collection opened or unlocked).
// While the last load failed, the store is read again, so that the secrets appear without a
// restart and setup is decided on what the store holds.
void keyringMayHaveChanged(AppModel& model);

} // namespace orrindel
