#include "app/main/SecretRowDelegate.h"

#include "app/main/SecretListModel.h"
#include "kit/Environment.h"
#include "kit/SemanticColor.h"
#include "kit/Symbol.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace orrindel {

namespace {

constexpr int kPadX = 4 + kit::RowHighlight::kInset;
constexpr int kPadY = 8;
constexpr int kLineGap = 4;
constexpr int kCopySize = 24;

QFont nameFont(const QFont& base) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF());
    return font;
}

QFont captionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

// The width a text takes, at most `available`. Advances are fractional: rounding them down
// would cut the last letter of a name that fits.
// Both measure with the painter's font on its device, which is what is drawn.
int fittedWidth(const QPainter& painter, const QString& text, int available) {
    const QFontMetricsF metrics(painter.font(), painter.device());
    return std::min(static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 1, available);
}

QString elided(const QPainter& painter, const QString& text, int width) {
    const QFontMetricsF metrics(painter.font(), painter.device());
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

bool hasSecondLine(const QModelIndex& index) {
    return index.data(SecretListModel::showsProjectRole).toBool() ||
           !index.data(SecretListModel::detailRole).toString().isEmpty();
}

// A capsule with text; returns its width.
int drawCapsule(QPainter& painter, const QPoint& topLeft, const QString& text, const QFont& font,
                const QColor& fill, const QColor& ink) {
    const QFontMetrics metrics(font);
    const QRect rect(topLeft, QSize(metrics.horizontalAdvance(text) + 12, metrics.height() + 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignCenter, text);
    return rect.width();
}

} // namespace

QRect SecretRowDelegate::copyButtonRect(const QRect& row) {
    return {row.right() - kPadX - kCopySize, row.top() + kPadY - 3, kCopySize, kCopySize};
}

QSize SecretRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const int nameHeight = QFontMetrics(nameFont(option.font)).height();
    const int captionHeight = QFontMetrics(captionFont(option.font)).height() + 2;
    int height = kPadY * 2 + nameHeight;
    if (hasSecondLine(index))
        height += kLineGap + captionHeight;
    if (!index.data(SecretListModel::tagsRole).toStringList().isEmpty())
        height += kLineGap + captionHeight;
    return {option.rect.width(), height};
}

void SecretRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QWidget* view = option.widget;
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected)
        kit::RowHighlight::paint(*painter, option.rect, view);
    if (option.state & QStyle::State_HasFocus)
        kit::RowHighlight::paintFocus(*painter, option.rect, view);

    const QColor primary = kit::SemanticColor::primary(palette);
    const QColor secondary = kit::SemanticColor::secondary(palette);
    const QFont name = nameFont(option.font);
    const QFont caption = captionFont(option.font);
    const QRect row = option.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const QRect copy = copyButtonRect(option.rect);

    const int nameHeight = QFontMetrics(name).height();
    kit::drawSymbol(*painter, index.data(SecretListModel::symbolRole).toString(),
                    QRectF(row.left() + 1, row.top() + (nameHeight - 16) / 2.0, 16, 16), secondary);

    const int textLeft = row.left() + 18 + 8;
    int right = copy.left() - 8;
    int y = row.top();

    // First line: the name, then the chip.
    painter->setFont(name);
    painter->setPen(primary);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int nameWidth = fittedWidth(*painter, text, right - textLeft);
    painter->drawText(QRect(textLeft, y, nameWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      elided(*painter, text, nameWidth));
    if (index.data(SecretListModel::overridesSharedRole).toBool()) {
        drawCapsule(*painter, QPoint(textLeft + nameWidth + 8, y + 1),
                    QStringLiteral("Overrides shared"), caption,
                    kit::SemanticColor::quaternaryFill(palette), primary);
    }
    y += nameHeight + kLineGap;

    const int captionHeight = QFontMetrics(caption).height() + 2;
    if (hasSecondLine(index)) {
        QStringList parts;
        if (index.data(SecretListModel::showsProjectRole).toBool())
            parts << index.data(SecretListModel::projectRole).toString();
        if (const QString detail = index.data(SecretListModel::detailRole).toString();
            !detail.isEmpty())
            parts << detail;
        painter->setFont(caption);
        painter->setPen(secondary);
        const QRect line(textLeft, y, right - textLeft, captionHeight);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          elided(*painter, parts.join(QStringLiteral("  ")), line.width()));
        y += captionHeight + kLineGap;
    }

    int x = textLeft;
    const QColor chipFill = kit::withOpacity(kit::accentOf(view).wash().resolve(view), 0.25);
    for (const QString& tag : index.data(SecretListModel::tagsRole).toStringList()) {
        if (x >= right)
            break;
        x += drawCapsule(*painter, QPoint(x, y), tag, caption, chipFill, primary) + 4;
    }

    if (index.data(SecretListModel::copyShownRole).toBool()) {
        const bool copied = index.data(SecretListModel::justCopiedRole).toBool();
        kit::drawSymbol(
            *painter, copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
            QRectF(copy).adjusted(4, 4, -4, -4), kit::accentOf(view).text().resolve(view));
    }
    painter->restore();
}

QString SecretRowDelegate::copyHelp() {
    return QStringLiteral("Copy name");
}

bool SecretRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return kit::RowHighlightDelegate::helpEvent(event, view, option, index);
    if (copyButtonRect(option.rect).contains(event->pos()) &&
        index.data(SecretListModel::copyShownRole).toBool()) {
        QToolTip::showText(event->globalPos(), copyHelp(), view->viewport(),
                           copyButtonRect(option.rect));
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

bool SecretRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            copyButtonRect(option.rect).contains(mouse->position().toPoint()) &&
            index.data(SecretListModel::copyShownRole).toBool()) {
            emit copyClicked(index);
            return true;
        }
    }
    return kit::RowHighlightDelegate::editorEvent(event, model, option, index);
}

} // namespace orrindel
