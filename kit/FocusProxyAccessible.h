#pragma once

namespace orrindel::kit {

// What a screen reader finds in a plain widget that hands its keyboard focus to a control inside
// it (a field's frame, a field with its chips): the control reports the focus, the widget around
// it does not, so one node has the focus. Install before such a widget is first asked about;
// installing again changes nothing.
void installFocusProxyAccessibility();

} // namespace orrindel::kit
