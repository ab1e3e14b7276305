#pragma once

namespace orrindel {

class AppModel;

// Coming back to the application reads the store again (an additional computer that waits for
// its secrets looks for arrivals instead) and resumes the arrival polling; leaving it stops the
// polling. Coming back also looks again at what setup's steps depend on (the command's link,
// the agents' files).
void applicationBecameActive(AppModel& model);
void applicationResignedActive(AppModel& model);

} // namespace orrindel
