#pragma once

class QAccessibleEvent;

namespace orrindel::kit {

// Which of Qt's accessibility events reach a screen reader. All do, as Qt sends them, except:
// - a combo box's new choice, told only while the box has the keyboard or its list is open,
//   where the user makes the choice. Qt tells of every new choice of every combo box, and a
//   screen reader speaks such a box as if it had taken the focus: a picker that the window fills
//   as the user moves through a list was heard before each row.
// - a text field's caret and selection as the field takes the focus: they are told with the
//   focus. Qt tells of them before it tells of the focus, and a screen reader then read the
//   field's selection before its name, or went to the field on the caret's news and said nothing
//   of the field when its focus came.
//
// Install once the application exists; installing again changes nothing.
void installScreenReaderEvents();

// Whether a screen reader is told of `event`, by the rules above (the focus told ends the arrival
// of the widget taking it). The installed handler asks it of every event.
bool screenReaderHears(const QAccessibleEvent& event);

} // namespace orrindel::kit
