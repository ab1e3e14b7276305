#pragma once

#include "app/accessibility/AtspiRequest.h"

namespace orrindel {

// Decides how the application answers a request to `node`, the node its path names (`isRoot`:
// the application's own path). Any client may ask anything, and Qt 6.4's bridge answers many
// requests without looking at what it was given: it reads arguments that never came, uses a
// table cell that isn't there, walks every offset of a range it was handed, and its word and
// sentence queries never return at the end of a text. So a request reaches the bridge only when
// nothing it reads is out of place:
// - it names an interface the node offers (as the node's GetInterfaces lists them), and a
//   method or property of it that the bridge implements, with the arguments that takes;
// - every index lies within what the node has now: children, table rows, columns and cells
//   (and the cell is there), text offsets (the text's length included).
// A change to what a control holds (its text, its value) is taken only where the user could make
// it now, by typing or with the control, and a press (DoAction), a change of a selection
// (Selection's and Table's) and GrabFocus only where the user could do the same now
// (changeGate); elsewhere they are refused. The registry's
// Set of the application's Id goes to the bridge, which keeps it but never answers, and is
// answered here.
// Answered here instead: ranges of text (GetText, GetRangeExtents: what of it shows), clamped to
// the text; the characters, words and sentences at, before and after an offset (textRequests); the
// run of attributes that holds an offset (textAttributeRuns); the role of a menu that opens from a
// menu item (menuRoles); a direct SetCurrentValue; a copy or cut of a secret value's text
// (concealedCopies); a combo box's Selection, which Qt's bridge lacks (comboBoxSelection), and the
// box's interfaces, with it listed. Where the bus or Qt has an answer for "none", an index past
// the end gets it: no child, -1 for the row of no cell, "no cell" for its extents, no text and
// -1, -1 for a text item. Any other request it can't take is refused with the bus's error for it
// (an unknown object, interface, method or property, or invalid arguments). `busName` is this
// application's name on the bus, which a reference to an object carries.
AtspiVerdict judgeAtspiRequest(QAccessibleInterface& node, bool isRoot, const AtspiRequest& request,
                               const QString& busName);

} // namespace orrindel
