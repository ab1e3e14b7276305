#pragma once

namespace orrindel {

class AppModel;

// Coming back to the application reads the store again (an additional computer that waits for
// its secrets looks for arrivals instead) and resumes the arrival polling; leaving it stops the
// polling.
void applicationBecameActive(AppModel& model);
void applicationResignedActive(AppModel& model);

} // namespace orrindel
