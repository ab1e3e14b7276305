/*
 * Turns a step's kind into a symbol and a colour. The symbol is pushed to the label by setLine(),
 * while the colour is looked up from kind_ whenever the label asks for it.
 */
#include "app/onboarding/views/StepStatusLine.h"

#include "kit/SemanticColor.h"
#include "kit/StatusColor.h"

namespace orrindel {

QString StepStatusLine::symbolOf(Kind kind) {
    switch (kind) {
    case Kind::done:
        return QStringLiteral("checkmark.circle.fill");
    case Kind::open:
        return QStringLiteral("circle");
    case Kind::problem:
        return QStringLiteral("exclamationmark.triangle.fill");
    }
    return {};
}

// The base class is built before kind_ is set, so the tint may be asked for only after
// construction.
StepStatusLine::StepStatusLine(const QString& text, Kind kind, QWidget* parent)
    : StatusLabel(
          text, symbolOf(kind), [this](const QWidget* widget) { return tintOf(widget); }, parent),
      kind_(kind) {}

QColor StepStatusLine::tintOf(const QWidget* widget) const {
    switch (kind_) {
    case Kind::done:
        return kit::StatusColor::success().resolve(widget->palette());
    case Kind::open:
        return kit::SemanticColor::secondary(widget->palette());
    case Kind::problem:
        // The warning sign in its own colour.
        return kit::StatusColor::warning().resolve(widget->palette());
    }
    return kit::SemanticColor::secondary(widget->palette());
}

void StepStatusLine::setLine(const QString& text, Kind kind) {
    // Stored first, so anything redrawn by the calls below already gets the new kind's colour.
    kind_ = kind;
    setText(text);
    symbol()->setName(symbolOf(kind));
}

} // namespace orrindel
