/*
 * Lays a symbol beside an elided, wrapping text and keeps the accessible name equal to the full
 * text. Colours are passed on as functions of the widget, so they come from the palette it has
 * when they are asked for.
 */
#include "app/common/StatusLabel.h"

#include "kit/ElidedLabel.h"
#include "kit/SemanticColor.h"
#include "kit/StatusColor.h"
#include "kit/SymbolView.h"

#include <QHBoxLayout>

namespace orrindel {
namespace {

// Goes by the symbol's exact name; any other name gets the window's text colour.
StatusLabel::Tint ownColor(const QString& systemImage) {
    if (systemImage == QLatin1String("xmark.octagon.fill"))
        return StatusLabel::tint(kit::StatusColor::dangerText());
    if (systemImage == QLatin1String("exclamationmark.triangle.fill"))
        return StatusLabel::tint(kit::StatusColor::warning());
    return [](const QWidget* widget) { return widget->palette().color(QPalette::WindowText); };
}

} // namespace

StatusLabel::Tint StatusLabel::tint(kit::DynamicColor color) {
    return [color](const QWidget* widget) { return color.resolve(widget->palette()); };
}

StatusLabel::Tint StatusLabel::secondaryTint() {
    return [](const QWidget* widget) { return kit::SemanticColor::secondary(widget->palette()); };
}

StatusLabel::StatusLabel(const QString& text, const QString& systemImage, Tint tint,
                         QWidget* parent)
    : QWidget(parent),
      symbol_(new kit::SymbolView(systemImage, 14, tint ? std::move(tint) : ownColor(systemImage))),
      label_(new kit::ElidedLabel(text)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // At the top, so that the symbol stays by the first line when the text wraps.
    layout->addWidget(symbol_, 0, Qt::AlignTop);
    label_->wrapAtSpaces();
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label_, 1);
    setAccessibleName(text);
}

// Asks for the full text, as the label may be showing a shortened one.
QString StatusLabel::text() const {
    return label_->fullText();
}

void StatusLabel::setText(const QString& text) {
    label_->setFullText(text);
    setAccessibleName(text);
}

} // namespace orrindel
