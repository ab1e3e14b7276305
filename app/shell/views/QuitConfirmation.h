#pragma once

namespace orrindel {

class AppModel;

// Asks before a quit throws unsaved input away, in an application-modal alert over the window of
// ours in front; true only when "Discard and Quit" was chosen.
bool confirmQuit(AppModel& model);

} // namespace orrindel
