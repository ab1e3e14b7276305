/*
 * Pairs a symbol with selectable, wrapping text. The symbol's colour comes from tint_, a function
 * called through the symbol's own closure, so set() can replace the function without rebuilding
 * the symbol.
 */
#include "app/onboarding/views/StatusLabel.h"

#include "kit/SemanticColor.h"
#include "kit/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orrindel {

QColor secondaryTint(const QWidget* widget) {
    return kit::SemanticColor::secondary(widget->palette());
}

StatusLabel::StatusLabel(const QString& text, const QString& symbol, Tint tint, QWidget* parent)
    : QWidget(parent), label_(new QLabel(text)), tint_(std::move(tint)) {
    // The closure reads tint_ at each call instead of copying it. The function must not be empty,
    // since calling an empty std::function throws.
    symbol_ = new kit::SymbolView(symbol, 16, [this](const QWidget* w) { return tint_(w); });
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(symbol_, 0, Qt::AlignTop);
    row->addWidget(label_, 1);
}

void StatusLabel::set(const QString& text, const QString& symbol, Tint tint) {
    label_->setText(text);
    tint_ = std::move(tint);
    symbol_->setName(symbol);
    // Asks for a repaint, so a new tint shows even under an unchanged symbol name.
    symbol_->update();
    setAccessibleName(text);
}

QString StatusLabel::text() const {
    return label_->text();
}

QString StatusLabel::symbol() const {
    return symbol_->name();
}

} // namespace orrindel
