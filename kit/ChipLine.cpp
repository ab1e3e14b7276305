/*
 * Shows a fixed list of texts and leaves measuring, fitting and painting to ChipLineLayout. No
 * layout is stored: each paint or query fits the items again to the current width and font, so
 * there is nothing to invalidate on a resize.
 */
#include "kit/ChipLine.h"

#include <QEvent>
#include <QPainter>

namespace orrindel::kit {

ChipLine::ChipLine(QStringList items, QString label, QWidget* parent)
    : QWidget(parent), items_(std::move(items)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(label + QStringLiteral(": ") + items_.join(QStringLiteral(", ")));
}

ChipLineLayout ChipLine::chipLayout() const {
    return ChipLineLayout::fit(items_, font(), width());
}

QString ChipLine::countText() const {
    return chipLayout().count.text;
}

int ChipLine::fittingCount(int width) const {
    return ChipLineLayout::fit(items_, font(), width).shownCount();
}

QSize ChipLine::sizeHint() const {
    return {ChipLineLayout::idealWidth(items_, font(), static_cast<int>(items_.size())),
            ChipLineLayout::height(font())};
}

QSize ChipLine::minimumSizeHint() const {
    // With no chip shown, just the count of all the items needs room.
    return {ChipLineLayout::idealWidth(items_, font(), 0), ChipLineLayout::height(font())};
}

void ChipLine::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Both size hints depend on the font, so parent layouts must ask again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void ChipLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    chipLayout().paint(painter, QPoint(0, 0), font(), palette());
}

} // namespace orrindel::kit
