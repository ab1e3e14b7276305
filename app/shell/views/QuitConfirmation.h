#pragma once

class QWidget;

namespace orrindel {

class AppModel;

// Asks before a quit throws unsaved input away, in an application-modal alert; true only when
// "Discard and Quit" was chosen.
bool confirmQuit(AppModel& model, QWidget* parent = nullptr);

} // namespace orrindel
