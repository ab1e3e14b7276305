#pragma once

class QWidget;

namespace orrindel {

// Makes a window taller when its content now needs more height at its width than it has (an
// error line appeared, a message wrapped onto more lines), so its fields keep their height and
// nothing is cut off. A window with room to spare keeps its size.
void growToContent(QWidget* window);

// Makes a window of a fixed width exactly as tall as its content needs at that width: its wrapped
// texts take the lines they take there, not those of a narrower window.
void fitToContent(QWidget* window);

// The height the window's content needs at the window's width, its layout worked out again;
// 0 for a widget that isn't a window with a layout.
int contentHeight(QWidget* window);

// The height the window may take on its screen, leaving room for the frame the window manager
// puts around it (see frameMargins).
int roomOnScreen(const QWidget* window);

} // namespace orrindel
