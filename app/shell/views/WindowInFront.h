#pragma once

class QWidget;

namespace orrindel {

// The window of ours a prompt or a file panel opens over: the active one; while another program
// is in front, the sheet or alert on top, else the window of ours on screen. Null only when no
// window of ours is on screen.
QWidget* windowInFront();

} // namespace orrindel
