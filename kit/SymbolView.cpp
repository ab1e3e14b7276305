/*
 * Shows one symbol in a fixed square, calling the colour function with the widget itself on each
 * paint, so the function can read the widget's current palette.
 */
#include "kit/SymbolView.h"

#include "kit/Symbol.h"

#include <QPainter>

namespace orrindel::kit {

SymbolView::SymbolView(QString name, int size, Color color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), color_(std::move(color)) {
    setFixedSize(size_, size_);
}

void SymbolView::setName(const QString& name) {
    name_ = name;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawSymbol(painter, name_, rect(), color_(this));
}

} // namespace orrindel::kit
