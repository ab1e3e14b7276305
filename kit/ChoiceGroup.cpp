#include "kit/ChoiceGroup.h"

#include <QAbstractButton>

namespace orrindel::kit {

namespace {

// Only the chosen button is reached with Tab; the others are reached with the arrow keys.
void keepOneTabStop(const QButtonGroup* group) {
    const QList<QAbstractButton*> buttons = group->buttons();
    QAbstractButton* chosen = group->checkedButton();
    for (QAbstractButton* button : buttons) {
        const bool stop = chosen ? button == chosen : button == buttons.front();
        const int policy = button->focusPolicy();
        button->setFocusPolicy(
            static_cast<Qt::FocusPolicy>(stop ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
    }
}

} // namespace

QButtonGroup* makeChoiceGroup(const std::vector<QAbstractButton*>& buttons, QObject* owner) {
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (QAbstractButton* button : buttons) {
        button->setCheckable(true);
        // Auto-exclusive buttons are radio buttons to a screen reader, and the arrow keys reach
        // them whatever their focus policy; the group still decides which one is checked.
        button->setAutoExclusive(true);
        group->addButton(button);
    }
    keepOneTabStop(group);
    QObject::connect(group, &QButtonGroup::buttonToggled, group,
                     [group](QAbstractButton*, bool on) {
                         if (on)
                             keepOneTabStop(group);
                     });
    return group;
}

} // namespace orrindel::kit
