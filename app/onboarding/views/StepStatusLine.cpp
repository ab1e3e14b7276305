#include "app/onboarding/views/StepStatusLine.h"

#include "kit/DynamicColor.h"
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

StatusLabel::Tint StepStatusLine::tintOf(Kind kind) {
    switch (kind) {
    case Kind::done:
        return [](const QWidget* w) { return kit::StatusColor::success().resolve(w->palette()); };
    case Kind::open:
        return secondaryTint;
    case Kind::problem:
        // The warning sign keeps the colour it is known by.
        return [](const QWidget* w) { return kit::StatusColor::warning().resolve(w->palette()); };
    }
    return secondaryTint;
}

StepStatusLine::StepStatusLine(const QString& text, Kind kind, QWidget* parent)
    : StatusLabel(text, symbolOf(kind), tintOf(kind), parent), kind_(kind) {
    setAccessibleName(text);
}

void StepStatusLine::setLine(const QString& text, Kind kind) {
    kind_ = kind;
    set(text, symbolOf(kind), tintOf(kind));
}

} // namespace orrindel
