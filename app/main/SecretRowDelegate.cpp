#include "app/main/SecretRowDelegate.h"

#include "app/main/RowHighlight.h"
#include "app/main/SecretListModel.h"
#include "kit/ChipLineLayout.h"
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
// The kind symbol's column, and the space between the row's parts.
constexpr int kSymbolWidth = 18;
constexpr int kGap = 8;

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

int captionHeight(const QFont& base) {
    return QFontMetrics(captionFont(base)).height() + 2;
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

QRect SecretRowDelegate::tagLineRect(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QRect row = option.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const int left = row.left() + kSymbolWidth + kGap;
    const int right = copyButtonRect(option.rect).left() - kGap;
    int top = row.top() + QFontMetrics(nameFont(option.font)).height() + kLineGap;
    if (hasSecondLine(index))
        top += captionHeight(option.font) + kLineGap;
    return {left, top, right - left, kit::ChipLineLayout::height(option.font)};
}

QSize SecretRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    int height = kPadY * 2 + QFontMetrics(nameFont(option.font)).height();
    if (hasSecondLine(index))
        height += kLineGap + captionHeight(option.font);
    if (!index.data(SecretListModel::tagsRole).toStringList().isEmpty())
        height += kLineGap + kit::ChipLineLayout::height(option.font);
    return {option.rect.width(), height};
}

void SecretRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QWidget* view = option.widget;
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected)
        RowHighlight::paint(*painter, option.rect, view);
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

    const int textLeft = row.left() + kSymbolWidth + kGap;
    const int right = copy.left() - kGap;
    int y = row.top();

    // First line: the name, then the chip.
    painter->setFont(name);
    painter->setPen(primary);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int nameWidth = fittedWidth(*painter, text, right - textLeft);
    painter->drawText(QRect(textLeft, y, nameWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      elided(*painter, text, nameWidth));
    if (index.data(SecretListModel::overridesSharedRole).toBool()) {
        drawCapsule(*painter, QPoint(textLeft + nameWidth + kGap, y + 1),
                    QStringLiteral("Overrides shared"), caption,
                    kit::SemanticColor::quaternaryFill(palette), primary);
    }
    y += nameHeight + kLineGap;

    if (hasSecondLine(index)) {
        QStringList parts;
        if (index.data(SecretListModel::showsProjectRole).toBool())
            parts << index.data(SecretListModel::projectRole).toString();
        if (const QString detail = index.data(SecretListModel::detailRole).toString();
            !detail.isEmpty())
            parts << detail;
        painter->setFont(caption);
        painter->setPen(secondary);
        const QRect line(textLeft, y, right - textLeft, captionHeight(option.font));
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          elided(*painter, parts.join(QStringLiteral("  ")), line.width()));
    }

    if (const QStringList tags = index.data(SecretListModel::tagsRole).toStringList();
        !tags.isEmpty()) {
        const QRect line = tagLineRect(option, index);
        kit::ChipLineLayout::fit(tags, option.font, line.width())
            .paint(*painter, line.topLeft(), option.font, palette);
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
