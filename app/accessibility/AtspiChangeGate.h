#pragma once

#include "app/accessibility/AtspiRequest.h"

#include <optional>

// Whether a request over the accessibility bus may change what a control holds or do what the
// user does with it. Qt's bridge makes any change it is handed, to a read-only text, to a field
// that isn't showing, behind a modal window, and presses, selects and focuses just as freely. A
// client changes only what the user could change at that moment, and does only what the user
// could do: anything else stays as it is.
namespace orrindel::changeGate {

// What a control holds: its text (SetTextContents, InsertText, DeleteText, PasteText, CutText) or
// its value (SetCurrentValue). Nothing when the user could change `node` now by typing: it is
// enabled, not read-only, showing, and its window takes the keyboard (no modal window keeps the
// user from it). Else the refusal that says why not.
std::optional<atspi::Refusal> refusal(QAccessibleInterface& node);

// What the user does with a control: press it or do its other actions, change a selection in it
// (its items or its text), move its caret, give it the focus. Nothing when the user could do so
// now: it is enabled, showing, and its window takes the keyboard; a menu that is open and a combo
// box's open list take it over any window. Else the refusal that says why not.
std::optional<atspi::Refusal> useRefusal(QAccessibleInterface& node);

} // namespace orrindel::changeGate
