/*
 * Paints flat footer buttons and the bar that holds them, and stacks that bar under a sidebar. The
 * footer is a column of a 1 pixel gap and a fixed-height row; addButton() puts buttons into the
 * row, and the footer paints the background and divider behind them. A button's sizeHint() and
 * paintEvent() use the same insets and icon gap, so they must change together.
 */
#include "kit/SidebarFooter.h"

#include "kit/FocusRing.h"
#include "kit/SemanticColor.h"
#include "kit/Symbol.h"
#include "kit/Tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace orrindel::kit {
namespace {

constexpr int kLeading = 20;
constexpr int kTrailing = 8;
constexpr int kIconGap = 6;

} // namespace

SidebarFooterButton::SidebarFooterButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setIconSize(QSize(16, 16));
}

SidebarFooterButton::SidebarFooterButton(const QIcon& icon, const QString& text, QWidget* parent)
    : SidebarFooterButton(text, parent) {
    setIcon(icon);
}

double SidebarFooterButton::opacity() const {
    if (!isEnabled())
        return 0.4;
    return isDown() ? 0.6 : 1.0;
}

QSize SidebarFooterButton::sizeHint() const {
    // With a 16 pixel icon the width is 20 + 8 + 16 + 6 = 50 plus the text, the same space that
    // paintEvent() takes up.
    int width = kLeading + kTrailing + fontMetrics().horizontalAdvance(text());
    if (!icon().isNull())
        width += iconSize().width() + kIconGap;
    return {width, SidebarFooter::kRowHeight};
}

void SidebarFooterButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity());
    QRect area = rect().adjusted(kLeading, 0, -kTrailing, 0);
    const QColor color = SemanticColor::primary(palette());
    if (!icon().isNull()) {
        const QSize size = iconSize();
        const QRect iconRect(area.left(), (height() - size.height()) / 2, size.width(),
                             size.height());
        // The tint gives the icon the label's colour, so both look alike and fade together under
        // the painter's opacity.
        const QPixmap pixmap = tinted(icon().pixmap(size, devicePixelRatioF()), color);
        painter.drawPixmap(iconRect, pixmap);
        // QRect::right() is the last column inside the rectangle, hence the + 1: an icon at 20 and
        // 16 wide ends at 35, and the text starts at 42.
        area.setLeft(iconRect.right() + 1 + kIconGap);
    }
    painter.setPen(color);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    if (hasFocus()) {
        // The focus ring keeps its full strength even while the button is pressed and its content
        // is faded.
        painter.setOpacity(1);
        FocusRing::paintInside(painter, QRectF(rect()), Radius::small, this);
    }
}

SidebarFooter::SidebarFooter(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Room for the divider, which paintEvent draws.
    layout->addSpacing(1);
    // The row and the pixel above it make the footer 37 pixels high, which its Fixed vertical
    // policy holds it to.
    auto* row = new QWidget(this);
    row->setFixedHeight(kRowHeight);
    row_ = new QHBoxLayout(row);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    layout->addWidget(row);
}

void SidebarFooter::addButton(QAbstractButton* button) {
    // The parent is the inner row widget that row_ lays out, not the footer itself, and that row
    // then owns the button.
    button->setParent(row_->parentWidget());
    // Replaces whatever policy the button came with, so that it takes the full row height and
    // shares the width with its neighbours.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row_->addWidget(button);
}

void SidebarFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), SemanticColor::material(palette()));
    // The divider: a hairline in the separator colour across the top.
    painter.fillRect(QRect(0, 0, width(), 1), SemanticColor::separator(palette()));
}

// The layout reparents the sidebar and the footer to the new holder, which owns them from then on.
// With a null parent the caller owns the holder.
QWidget* withSidebarFooter(QWidget* sidebar, SidebarFooter* footer, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar, 1);
    layout->addWidget(footer);
    return holder;
}

} // namespace orrindel::kit
