#pragma once

namespace orrindel::kit {

// What a screen reader finds in a scroll area: its viewport, the scroll bars it shows and its
// corner widget, as Qt describes them, except that a child asked for by an index the area no
// longer has is no child. A screen reader counts the children in one request and asks for each
// in the next; a scroll bar that hides between the two must not end the application.
// Install before a scroll area is first asked about; installing again changes nothing.
void installScrollAreaAccessibility();

} // namespace orrindel::kit
