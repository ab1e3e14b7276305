#pragma once

class QMessageBox;

namespace orrindel {

// Gives an alert a width at which its text reads as lines, not a column, and keeps it there
// whatever names its texts carry (see keepNamesShort).
void keepReadableWidth(QMessageBox* box);

// Keeps an alert from growing with the names in its texts: as it shows, every word too wide for
// a line of the alert at its readable width (a long secret or project name, a path) is shortened
// in the middle, in its message and on its buttons; a shortened text stays whole in its tooltip
// and its accessible name.
void keepNamesShort(QMessageBox* box);

} // namespace orrindel
