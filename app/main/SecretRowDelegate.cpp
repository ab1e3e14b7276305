/*
 * Measures and paints a secret row and handles its copy button, which is no widget but a painted
 * area. sizeHint(), paint() and tagLine() add up the same paddings, gaps and line heights, so a
 * change to one has to be made in the others, or lines overlap or are cut. copyButtonRect() tells
 * painting, help and clicks where the button is, and copyShownRole whether it is there. Fonts, tag
 * fits and symbols are kept from row to row.
 */
#include "app/main/SecretRowDelegate.h"

#include "app/main/RowHighlight.h"
#include "app/main/SecretListModel.h"
#include "kit/ChipLineLayout.h"
#include "kit/Environment.h"
#include "kit/SemanticColor.h"
#include "kit/Symbol.h"

#include <QAbstractItemView>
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

// A text in the painter's font on its device, which is what is drawn: the width it takes, at most
// `available`, and the text as it shows there. Advances are fractional: rounding them down would
// cut the last letter of a name that fits.
struct Fitted {
    int width;
    QString text;
};

// The painter's font has to be set before the call. An advance of 61.3 asks for 63 pixels, rounded
// up plus one: with 100 available the text stays whole at width 63, with 50 it is elided to 50.
Fitted fitted(const QPainter& painter, const QString& text, int available) {
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal advance = metrics.horizontalAdvance(text);
    const int width = std::min(static_cast<int>(std::ceil(advance)) + 1, available);
    if (advance <= width)
        return {width, text};
    return {width, metrics.elidedText(text, Qt::ElideRight, width)};
}

QString elided(const QPainter& painter, const QString& text, int width) {
    const QFontMetricsF metrics(painter.font(), painter.device());
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// Measuring, painting and placing the tags share this answer, so they agree on whether a second
// line takes up height.
bool hasSecondLine(const QModelIndex& index) {
    return index.data(SecretListModel::showsProjectRole).toBool() ||
           !index.data(SecretListModel::detailRole).toString().isEmpty();
}

QRect tagLine(const SecretRowFonts& fonts, const QStyleOptionViewItem& option,
              const QModelIndex& index) {
    const QRect row = option.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const int left = row.left() + kSymbolWidth + kGap;
    const int right = SecretRowDelegate::copyButtonRect(option.rect).left() - kGap;
    // With a name height of 20 and a caption height of 17, the tags start 8 + 20 + 4 = 32 pixels
    // below the row's top, or 32 + 17 + 4 = 53 when there is a second line.
    int top = row.top() + fonts.nameHeight + kLineGap;
    if (hasSecondLine(index))
        top += fonts.captionHeight + kLineGap;
    return {left, top, right - left, fonts.tagLineHeight};
}

// A capsule with text; returns its width.
int drawCapsule(QPainter& painter, const QPoint& topLeft, const QString& text, const QFont& font,
                const QColor& fill, const QColor& ink) {
    const QFontMetrics metrics(font);
    // Leaves six pixels on either side of the text and one above and below it.
    const QRect rect(topLeft, QSize(metrics.horizontalAdvance(text) + 12, metrics.height() + 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
    // The font and pen stay changed afterwards; paint() sets its own again before the second line.
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignCenter, text);
    return rect.width();
}

} // namespace

// Takes the whole row's rectangle, not the padded one, as it subtracts the padding itself. The
// button starts 8 - 3 = 5 pixels below the row's top.
QRect SecretRowDelegate::copyButtonRect(const QRect& row) {
    return {row.right() - kPadX - kCopySize, row.top() + kPadY - 3, kCopySize, kCopySize};
}

// Being static, it can't reach the kept fonts and makes them anew; paint() goes straight to
// tagLine() with the kept ones.
QRect SecretRowDelegate::tagLineRect(const QStyleOptionViewItem& option, const QModelIndex& index) {
    return tagLine(SecretRowFonts::madeFrom(option.font), option, index);
}

// A call with another font overwrites the kept fonts, so the reference is for use within the
// current call.
const SecretRowFonts& SecretRowDelegate::fontsFor(const QFont& base) const {
    if (!fonts_ || !fonts_->follow(base))
        fonts_ = SecretRowFonts::madeFrom(base);
    return *fonts_;
}

QSize SecretRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const SecretRowFonts& fonts = fontsFor(option.font);
    // With heights of 20, 17 and 22 for name, caption and tags: 16 + 20 = 36 for the name alone,
    // 57 with the second line, 83 with the tags as well.
    int height = kPadY * 2 + fonts.nameHeight;
    if (hasSecondLine(index))
        height += kLineGap + fonts.captionHeight;
    if (!index.data(SecretListModel::tagsRole).toStringList().isEmpty())
        height += kLineGap + fonts.tagLineHeight;
    return {option.rect.width(), height};
}

void SecretRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QWidget* view = option.widget;
    const QPalette& palette = option.palette;
    // The view hands the same painter to the next row; restore() at the end undoes the font, pen,
    // brush and antialiasing set here.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected)
        RowHighlight::paint(*painter, option.rect, view);
    if (option.state & QStyle::State_HasFocus)
        kit::RowHighlight::paintFocus(*painter, option.rect, view);

    const QColor primary = kit::SemanticColor::primary(palette);
    const QColor secondary = kit::SemanticColor::secondary(palette);
    const SecretRowFonts& fonts = fontsFor(option.font);
    const QRect row = option.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const QRect copy = copyButtonRect(option.rect);

    const int nameHeight = fonts.nameHeight;
    // The symbol is centred on the name's line: a name height of 20 puts it (20 - 16) / 2 = 2
    // pixels below the line's top.
    kit::drawSymbol(*painter, index.data(SecretListModel::symbolRole).toString(),
                    QRectF(row.left() + 1, row.top() + (nameHeight - 16) / 2.0, 16, 16), secondary,
                    &symbols_);

    const int textLeft = row.left() + kSymbolWidth + kGap;
    const int right = copy.left() - kGap;
    int y = row.top();

    // First line: the name, then the chip.
    painter->setFont(fonts.name);
    painter->setPen(primary);
    // Measured in the font just set. The chip is placed by the measured width, so it follows a
    // short name closely.
    const Fitted name = fitted(*painter, index.data(Qt::DisplayRole).toString(), right - textLeft);
    painter->drawText(QRect(textLeft, y, name.width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      name.text);
    if (index.data(SecretListModel::overridesSharedRole).toBool()) {
        drawCapsule(*painter, QPoint(textLeft + name.width + kGap, y + 1),
                    QStringLiteral("Overrides shared"), fonts.caption,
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
        painter->setFont(fonts.caption);
        painter->setPen(secondary);
        const QRect line(textLeft, y, right - textLeft, fonts.captionHeight);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          elided(*painter, parts.join(QStringLiteral("  ")), line.width()));
    }

    if (const QStringList tags = index.data(SecretListModel::tagsRole).toStringList();
        !tags.isEmpty()) {
        // y was not moved past the second line, so the tags' place comes from tagLine().
        const QRect line = tagLine(fonts, option, index);
        tagFits_.fit(tags, option.font, line.width())
            .paint(*painter, line.topLeft(), option.font, palette);
    }

    // The role also holds for the secret just copied, so its check mark stays when the pointer
    // leaves the row.
    if (index.data(SecretListModel::copyShownRole).toBool()) {
        const bool copied = index.data(SecretListModel::justCopiedRole).toBool();
        kit::drawSymbol(*painter,
                        copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                        QRectF(copy).adjusted(4, 4, -4, -4),
                        kit::accentOf(view).text().resolve(view), &symbols_);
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
        // Qt takes the tip away once the pointer leaves the rectangle given last.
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
    // The release of the left button counts as the click. A row has the button's area even while
    // the button is not painted, so the role is asked too; otherwise a click on blank space would
    // emit copyClicked.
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
