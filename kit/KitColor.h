#pragma once

#include "kit/DynamicColor.h"

#include <QColor>

#include <cstdint>

class QWidget;

namespace orrindel::kit {

// What a colour needs to know about where it is drawn.
struct Appearance {
    bool dark = false;
    // The desktop's own accent (selection) colour in this appearance.
    std::uint32_t systemAccent = 0x308CC6;

    bool operator==(const Appearance&) const = default;
};

// The appearance a widget paints in: dark follows its palette, and the desktop's accent is the
// application palette's highlight (a themed window overrides only its own).
Appearance appearanceOf(const QWidget* widget);

// A kit colour: a fixed light/dark pair, or one worked out from the desktop's accent when drawn.
class KitColor {
  public:
    enum class Rule {
        pair,
        systemAccent,
        legibleSystemAccent,
        onFillSystemAccent,
        washSystemAccent,
    };

    KitColor(DynamicColor pair) : rule_(Rule::pair), pair_(pair) {}
    static KitColor fromRule(Rule rule) { return KitColor(rule); }

    Rule rule() const { return rule_; }
    QColor resolve(const Appearance& appearance) const;
    QColor resolve(const QWidget* widget) const { return resolve(appearanceOf(widget)); }

    bool operator==(const KitColor&) const = default;

  private:
    explicit KitColor(Rule rule) : rule_(rule) {}
    Rule rule_;
    DynamicColor pair_;
};

// `color` with its alpha set to `opacity` times its own.
QColor withOpacity(QColor color, double opacity);

} // namespace orrindel::kit
