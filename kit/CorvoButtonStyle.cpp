/*
 * Gives buttons a look by role without subclassing them. apply() stores the role on the button and
 * installs an event filter; at each paint the filter reads the role back, lookOf() turns it and
 * the checked state into a base and a tint, and the button is painted from those. Prominent
 * buttons get their fill drawn here and only their label from the style, while bordered and
 * borderless ones are drawn by the style with a tinted label. In both cases the focus ring is the
 * kit's.
 */
#include "kit/CorvoButtonStyle.h"

#include "kit/CorvoButton.h"
#include "kit/Environment.h"
#include "kit/FocusRing.h"
#include "kit/RoundedShape.h"
#include "kit/StatusColor.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace orrindel::kit {
namespace {

using Base = CorvoButtonStyle::Look::Base;
using Tint = CorvoButtonStyle::Look::Tint;
using Role = CorvoButtonStyle::Role;

// The dynamic property that holds the role as an int. A button without it has not been through
// apply().
constexpr const char* kRole = "corvoButtonRole";
constexpr qreal kProminentRadius = 5;

// No value means that the style's own label colour stays.
std::optional<QColor> tintColor(Tint tint, const QWidget* button) {
    switch (tint) {
    case Tint::accentFill:
        return accentOf(button).fill().resolve(button);
    case Tint::accentText:
        return accentOf(button).text().resolve(button);
    case Tint::dangerFill:
        return StatusColor::danger().resolve(button->palette());
    case Tint::dangerText:
        return StatusColor::dangerText().resolve(button->palette());
    case Tint::cleared:
        return std::nullopt;
    }
    return std::nullopt;
}

QColor labelOnFill(Tint tint, const QWidget* button) {
    if (tint == Tint::accentFill)
        return accentOf(button).onFill().resolve(button);
    return Qt::white;
}

void paintFocusRing(QPainter& painter, const QAbstractButton* button) {
    FocusRing::paintAround(painter, FocusRing::shapeInsideMargin(button), kProminentRadius, button);
}

void paintProminent(QAbstractButton* button, const QStyleOptionButton& option, const QColor& fill,
                    const QColor& label) {
    // The painting order matters: fill, then ring, then label. The reduced opacity for a disabled
    // button is set first, so it dims the label as well as the fill.
    QPainter painter(button);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!button->isEnabled())
        painter.setOpacity(0.4);
    RoundedShape::fill(painter, FocusRing::shapeInsideMargin(button), kProminentRadius,
                       button->isDown() ? fill.darker(115) : fill);
    if (button->hasFocus())
        paintFocusRing(painter, button);
    QStyleOptionButton content = option;
    content.palette.setColor(QPalette::ButtonText, label);
    // The ring is already painted, so the style is told nothing of the focus.
    content.state &= ~(QStyle::State_HasFocus);
    button->style()->drawControl(QStyle::CE_PushButtonLabel, &content, &painter, button);
}

// Paints the button in its role's look instead of the style's own push button.
class RolePainter : public QObject {
  public:
    explicit RolePainter(QAbstractButton* button) : QObject(button) {}

    // Returning true keeps the button's own paintEvent from running and painting over the look.
    // Other events, and buttons without a role, pass through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        const std::optional<Role> role = CorvoButtonStyle::roleOf(button);
        if (!role)
            return false;
        paint(button, CorvoButtonStyle::lookOf(button, *role));
        return true;
    }

  private:
    static void paint(QAbstractButton* button, CorvoButtonStyle::Look look) {
        QStyleOptionButton option;
        // initFrom() fills in only what widgets have in common, so text, icon and pressed state
        // are copied by hand.
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isDown())
            option.state |= QStyle::State_Sunken;
        else
            option.state |= QStyle::State_Raised;
        if (auto* push = qobject_cast<QPushButton*>(button); push && push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;

        const std::optional<QColor> tint = tintColor(look.tint, button);
        // A prominent base needs a colour to fill with; without a tint it would fall through to
        // the style's drawing.
        if (look.base == Base::borderedProminent && tint) {
            paintProminent(button, option, *tint, labelOnFill(look.tint, button));
            return;
        }
        if (look.base == Base::borderless)
            option.features |= QStyleOptionButton::Flat;
        // Bordered and borderless buttons never show the style's default-button emphasis, even
        // when Enter triggers them.
        option.features &= ~QStyleOptionButton::DefaultButton;
        if (tint) {
            // The disabled group is left alone, so a disabled button keeps the style's disabled
            // label colour.
            for (auto group : {QPalette::Active, QPalette::Inactive})
                option.palette.setColor(group, QPalette::ButtonText, *tint);
        }
        // The kit's ring, however the button came by the focus: the style marks it only after
        // a key moved the focus in the window, and a link-style button not at all.
        option.state &= ~QStyle::State_HasFocus;
        QStylePainter painter(button);
        painter.drawControl(QStyle::CE_PushButton, option);
        if (button->hasFocus())
            paintFocusRing(painter, button);
    }
};

} // namespace

CorvoButtonStyle::Look CorvoButtonStyle::look(Role role) {
    switch (role) {
    case Role::primary:
        return {Base::borderedProminent, Tint::accentFill};
    case Role::secondary:
        return {Base::bordered, Tint::cleared};
    case Role::tertiary:
        return {Base::borderless, Tint::accentText};
    case Role::destructive:
        return {Base::borderedProminent, Tint::dangerFill};
    case Role::destructiveOutlined:
        return {Base::bordered, Tint::dangerText};
    case Role::destructivePlain:
        return {Base::borderless, Tint::dangerText};
    // This is the unchecked look; lookOf() handles a checked segment.
    case Role::segment:
        return look(Role::secondary);
    }
    return {Base::bordered, Tint::cleared};
}

// The look to paint now, as opposed to look(), which knows only the role. A segment switches
// between the secondary and primary looks as it is checked, with no new call to apply().
CorvoButtonStyle::Look CorvoButtonStyle::lookOf(const QAbstractButton* button, Role role) {
    if (role == Role::segment && button->isChecked())
        return look(Role::primary);
    return look(role);
}

CorvoButtonStyle::Role CorvoButtonStyle::destructive(DestructiveVariant variant) {
    switch (variant) {
    case DestructiveVariant::solid:
        return Role::destructive;
    case DestructiveVariant::outlined:
        return Role::destructiveOutlined;
    case DestructiveVariant::plain:
        return Role::destructivePlain;
    }
    return Role::destructive;
}

void CorvoButtonStyle::apply(QAbstractButton* button, Role role) {
    // Asked before the property is set: on the first call there is no role yet, so the filter goes
    // in exactly once. Later calls only change the role that the filter reads. The button owns the
    // filter.
    if (!roleOf(button))
        button->installEventFilter(new RolePainter(button));
    button->setProperty(kRole, static_cast<int>(role));
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setFlat(look(role).base == Base::borderless);
    button->update();
}

std::optional<CorvoButtonStyle::Role> CorvoButtonStyle::roleOf(const QAbstractButton* button) {
    const QVariant value = button->property(kRole);
    if (!value.isValid())
        return std::nullopt;
    // An unchecked cast: it relies on the property holding a value that apply() wrote.
    return static_cast<Role>(value.toInt());
}

// The parent owns the new button; with a null parent the caller does.
QPushButton* CorvoButtonStyle::make(const QString& text, Role role, QWidget* parent) {
    auto* button = new CorvoButton(text, parent);
    apply(button, role);
    return button;
}

} // namespace orrindel::kit
