#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace orrindel::kit {

// The role a button plays, turned into one of three looks tinted with the accent or the danger
// colour. Views name the role; they never pick a look or a colour themselves.
class CorvoButtonStyle {
  public:
    enum class Role {
        primary,
        secondary,
        tertiary,
        destructive,
        destructiveOutlined,
        destructivePlain,
        // One segment of a choice shown as a segmented control: the chosen (checked) segment
        // takes the primary look, the others the secondary one.
        segment
    };
    enum class DestructiveVariant { solid, outlined, plain };

    struct Look {
        enum class Base { borderedProminent, bordered, borderless };
        enum class Tint { accentFill, accentText, cleared, dangerFill, dangerText };
        Base base;
        Tint tint;
        bool operator==(const Look&) const = default;
    };

    static Look look(Role role);
    // The look of `button` in `role` now: a segment's depends on whether it is chosen.
    static Look lookOf(const QAbstractButton* button, Role role);
    static Role destructive(DestructiveVariant variant);

    // Styles an existing button (a dialog's button box buttons too); the role can be changed by
    // calling again. The look is drawn afresh on every paint, so accent and appearance follow.
    static void apply(QAbstractButton* button, Role role);
    static std::optional<Role> roleOf(const QAbstractButton* button);

    // A new push button with the role, its label padded as the kit pads it (CorvoButton).
    static QPushButton* make(const QString& text, Role role, QWidget* parent = nullptr);
};

} // namespace orrindel::kit
