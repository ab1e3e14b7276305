#pragma once

#include <QPointer>
#include <QWidget>

namespace orrindel {

// Turns controls off for a while and on again without sending the keyboard elsewhere: Qt moves
// the focus off a control that is turned off to the next one, where Space or Return would do
// something the user never asked for. While the control that had the focus is off, no control
// has it; once the control is on again it has the focus back, unless the user has put the focus
// somewhere meanwhile.
class HeldFocus {
  public:
    // `control` may be a container: the control in it that has the focus is the one held.
    void setEnabled(QWidget* control, bool enabled);

  private:
    QPointer<QWidget> held_;
};

} // namespace orrindel
