/*
 * Draws a short text on a capsule tinted by its kind, leaving the font, measuring and painting to
 * Capsule. sizeHint() and paintEvent() ask for the same medium caption font, so the text is drawn
 * in the font it was measured with. The kind's colour is worked out anew at each paint, so no
 * stored colour can go stale when the palette or accent changes.
 */
#include "kit/Badge.h"

#include "kit/Capsule.h"
#include "kit/Environment.h"
#include "kit/KitColor.h"
#include "kit/SemanticColor.h"
#include "kit/StatusColor.h"

#include <QPainter>

namespace orrindel::kit {

Badge::Badge(QString text, Kind kind, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), kind_(kind) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

QColor Badge::kindColor() const {
    switch (kind_) {
    case Kind::neutral:
        return SemanticColor::secondary(palette());
    case Kind::accent:
        return accentOf(this).fill().resolve(this);
    case Kind::success:
        return StatusColor::success().resolve(palette());
    case Kind::warning:
        return StatusColor::warning().resolve(palette());
    case Kind::danger:
        return StatusColor::dangerText().resolve(palette());
    }
    // Reached only with a value outside the enumeration, which is then coloured as neutral.
    return SemanticColor::secondary(palette());
}

QSize Badge::sizeHint() const {
    return Capsule::idealSize(Capsule::captionFont(font(), true), text_, false);
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Opacity of the kind's own colour, so a translucent neutral stays fainter still.
    Capsule::paint(painter, QRectF(QPointF(0, 0), QSizeF(sizeHint())),
                   Capsule::captionFont(font(), true), text_, withOpacity(kindColor(), 0.15),
                   SemanticColor::primary(palette()));
}

} // namespace orrindel::kit
