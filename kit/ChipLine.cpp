#include "kit/ChipLine.h"

#include "kit/Capsule.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace orrindel::kit {

ChipLine::ChipLine(QStringList items, QString label, QWidget* parent)
    : QWidget(parent), items_(std::move(items)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(label + QStringLiteral(": ") + items_.join(QStringLiteral(", ")));
}

QString ChipLine::countText() const {
    const int left = static_cast<int>(items_.size()) - visibleCount();
    return left > 0 ? QStringLiteral("+%1").arg(left) : QString();
}

int ChipLine::countWidth(int shown) const {
    const int left = static_cast<int>(items_.size()) - shown;
    if (left <= 0)
        return 0;
    return QFontMetrics(Capsule::captionFont(font()))
        .horizontalAdvance(QStringLiteral("+%1").arg(left));
}

int ChipLine::idealWidth(int shown) const {
    const QFont caption = Capsule::captionFont(font());
    const int gap = px(Space::xs);
    int width = 0;
    int parts = 0;
    for (int i = 0; i < shown; ++i) {
        width += Capsule::idealSize(caption, items_.at(i), false).width();
        ++parts;
    }
    if (const int count = countWidth(shown); count > 0) {
        width += count;
        ++parts;
    }
    return width + std::max(0, parts - 1) * gap;
}

int ChipLine::fittingCount(int width) const {
    for (int shown = static_cast<int>(items_.size()); shown > 0; --shown) {
        if (idealWidth(shown) <= width)
            return shown;
    }
    return 0;
}

QSize ChipLine::sizeHint() const {
    const QFont caption = Capsule::captionFont(font());
    return {idealWidth(static_cast<int>(items_.size())),
            Capsule::idealSize(caption, QStringLiteral("+"), false).height()};
}

QSize ChipLine::minimumSizeHint() const {
    return {idealWidth(0), sizeHint().height()};
}

void ChipLine::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void ChipLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont caption = Capsule::captionFont(font());
    const int height = sizeHint().height();
    const QColor fill = SemanticColor::quaternaryFill(palette());
    const QColor text = SemanticColor::primary(palette());
    const int visible = visibleCount();
    qreal x = 0;
    for (int i = 0; i < visible; ++i) {
        const QSize size = Capsule::idealSize(caption, items_.at(i), false);
        Capsule::paint(painter,
                       QRectF(x, (height - size.height()) / 2.0, size.width(), size.height()),
                       caption, items_.at(i), fill, text);
        x += size.width() + px(Space::xs);
    }
    if (const QString count = countText(); !count.isEmpty()) {
        painter.setFont(caption);
        painter.setPen(SemanticColor::secondary(palette()));
        painter.drawText(QRectF(x, 0, countWidth(visible) + 1, height),
                         Qt::AlignLeft | Qt::AlignVCenter, count);
    }
}

} // namespace orrindel::kit
