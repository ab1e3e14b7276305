/*
 * Draws a ring with an arc that turns while the widget is shown. Each timer tick moves angle_ and
 * asks for a repaint, and paintEvent places the arc from it. The timer runs only between the show
 * and hide events, so a hidden indicator causes no wake-ups.
 */
#include "app/common/BusyIndicator.h"

#include "kit/SemanticColor.h"

#include <QPainter>
#include <QTimer>

namespace orrindel {

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setFixedSize(16, 16);
    setAccessibleName(QStringLiteral("In progress"));
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, [this] {
        // 30 degrees every 50 ms is a full turn in 12 ticks, about 600 ms.
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(kit::SemanticColor::quaternaryFill(palette()), 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(kit::SemanticColor::secondary(palette()), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus makes it turn
    // clockwise: at 30 degrees the start is -480, and the span of 1600 is 100 degrees.
    painter.drawArc(ring, -angle_ * 16, 100 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_->start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_->stop();
}

} // namespace orrindel
