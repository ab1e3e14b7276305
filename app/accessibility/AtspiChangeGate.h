#pragma once

#include "app/accessibility/AtspiRequest.h"

#include <optional>

// Whether a request over the accessibility bus may change what a control holds: its text
// (SetTextContents, InsertText, DeleteText, PasteText, CutText) or its value (SetCurrentValue).
// Qt's bridge makes any such change it is handed, to a read-only text, to a field that isn't
// showing, behind a modal window. A client changes only what the user could change at that moment
// by typing: anything else stays as it is.
namespace orrindel::changeGate {

// Nothing when the user could change `node` now: it is enabled, not read-only, showing, and its
// window takes the keyboard (no modal window keeps the user from it). Else the refusal that says
// why not.
std::optional<atspi::Refusal> refusal(QAccessibleInterface& node);

} // namespace orrindel::changeGate
