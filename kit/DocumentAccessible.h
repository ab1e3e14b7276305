#pragma once

class QAbstractScrollArea;

namespace orrindel::kit {

// Offers a scroll area that is a Tab stop only so that the keyboard scrolls what it holds (a diff,
// a card of key names) to a screen reader as a document it can read and not change, named by its
// accessible name; Qt offers a scroll area as a filler. Call before the area is first asked about,
// which setting its accessible name already does.
void readAsDocument(QAbstractScrollArea* area);

} // namespace orrindel::kit
