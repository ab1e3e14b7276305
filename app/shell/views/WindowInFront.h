#pragma once

class QWidget;

namespace orrindel {

// The window of ours a prompt, a file panel or a window of our own opens over: the active one;
// while another program is in front, our window on screen. Null only when none of ours is.
QWidget* windowInFront();

} // namespace orrindel
