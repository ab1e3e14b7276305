#pragma once

namespace orrindel::kit {

// What a screen reader finds in a plain widget, one that no class of its own describes better (a
// container, a frame, a field's frame, a custom control, a window of its own), in a stack of
// pages, in a dialog's button box and in a splitter's handle: as Qt describes them, except that
// - a splitter's handle is a separator (Qt offers it as a node of no role a screen reader knows);
// - a stack of pages is a filler like any container, not a layered pane, which a screen reader
//   names before whatever takes the focus inside it, telling nothing;
// - a plain widget that is a window of its own is a window (a frame), not a filler;
// - a plain widget that holds a choice of buttons (kit::makeChoiceGroup) is a group, which a
//   screen reader names (its accessible name) as the focus enters it;
// - a widget that hands its keyboard focus to a control inside it (a field's frame, a field with
//   its chips, a button box its default button) leaves the focus to that control, so one node
//   has the focus;
// - the child widgets that the window shows none of (scrolled out of a scroll area, clipped away)
//   are left out of its children, and a widget the window shows none of is not showing: what is
//   off screen is not offered as showing.
// Install before such a widget is first asked about; installing again changes nothing.
void installPlainWidgetAccessibility();

} // namespace orrindel::kit
