#pragma once

class QMenuBar;

namespace orrindel {

// Opens the first menu of `bar` as F10 does on this desktop, the way its Alt and letter open it:
// Qt's menu bar then holds the keyboard while its menus are open, moves between them without
// the focus leaving it, and gives the keyboard back where it was when they close. Opened
// otherwise (as a click opens it), each move to another menu handed the focus back to the part
// behind the menus and took it again, and a screen reader heard that part instead of the menu;
// and an item chosen left the screen reader in the closed menu. Qt enters that keyboard mode only
// from Alt, so F10 stands for the first menu's Alt and letter. In the menu bar already, the
// keyboard stays there as the first menu opens.
void openFirstMenu(QMenuBar& bar);

} // namespace orrindel
