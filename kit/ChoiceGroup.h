#pragma once

#include <QButtonGroup>

#include <vector>

class QAbstractButton;

namespace orrindel::kit {

// Makes checkable buttons one exclusive choice, owned by `owner`: a screen reader hears each as
// a radio button, the chosen button is the group's only Tab stop, and the arrow keys move the
// choice (and the focus) along the group. Choosing emits the buttons' `toggled`, as a click
// does.
QButtonGroup* makeChoiceGroup(const std::vector<QAbstractButton*>& buttons, QObject* owner);

} // namespace orrindel::kit
