#pragma once

#include "kit/DynamicColor.h"
#include "kit/ElidedLabel.h"
#include "kit/SymbolView.h"

#include <QWidget>

namespace orrindel {

// A status line: a symbol, then its text, wrapped when it is long; a word too wide for a line (a
// long name) is shortened, whole in the tooltip and the accessible name, so the line never widens
// its window. With a tint the symbol is drawn in it; without one in the symbol's own colour (red
// for an error, amber for a warning, the text's colour otherwise).
class StatusLabel : public QWidget {
    Q_OBJECT
  public:
    // The symbol's colour, worked out when it paints; empty: the symbol's own.
    using Tint = kit::SymbolView::Color;
    static Tint tint(kit::DynamicColor color);
    static Tint secondaryTint();

    StatusLabel(const QString& text, const QString& systemImage, Tint tint = {},
                QWidget* parent = nullptr);

    // The whole text, however it is shown.
    QString text() const;
    void setText(const QString& text);
    kit::ElidedLabel* label() const { return label_; }
    kit::SymbolView* symbol() const { return symbol_; }

  private:
    kit::SymbolView* symbol_;
    kit::ElidedLabel* label_;
};

} // namespace orrindel
