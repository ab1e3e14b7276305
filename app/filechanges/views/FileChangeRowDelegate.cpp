/*
 * Draws a file change row and its two buttons by hand, with no child widgets. Geometry flows from
 * buttonSize() to the button rectangles and the text width, and shown() fits both texts into that
 * width. Painting, size hints, tooltips and click tests share these helpers, so a layout change
 * made there reaches them all. Whether undo is offered is asked of the callback at each paint and
 * click, not stored.
 */
#include "app/filechanges/views/FileChangeRowDelegate.h"

#include "app/filechanges/views/FileChangesListModel.h"
#include "app/filechanges/views/FileChangesListView.h"
#include "kit/ElidedText.h"
#include "kit/SemanticColor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

namespace orrindel {

namespace {
constexpr int kPadX = 12;
constexpr int kPadY = 8;
constexpr int kLineGap = 2;
constexpr int kButtonGap = 8;

QFont captionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}
} // namespace

FileChangeRowDelegate::FileChangeRowDelegate(std::function<bool()> undoEnabled, QObject* parent)
    : QStyledItemDelegate(parent), undoEnabled_(std::move(undoEnabled)) {}

// Asks the style how large a push button with this text is, so painted buttons match real ones.
// The width is at least 60; the height is left to the style because the minimum height given is 0.
QSize FileChangeRowDelegate::buttonSize(const QStyleOptionViewItem& option,
                                        const QString& text) const {
    QStyleOptionButton button;
    button.text = text;
    button.fontMetrics = option.fontMetrics;
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const QSize content(option.fontMetrics.horizontalAdvance(text), option.fontMetrics.height());
    return style->sizeFromContents(QStyle::CT_PushButton, &button, content, option.widget)
        .expandedTo(QSize(60, 0));
}

// Places the button against the right padding, centred vertically. QRect::right() is the last
// pixel inside, hence the + 1: in a row 400 wide starting at 0, a button 100 wide starts at 399 -
// 12 - 100 + 1 = 288 and ends at 387, leaving 12 pixels.
QRect FileChangeRowDelegate::showRect(const QStyleOptionViewItem& option,
                                      const QModelIndex&) const {
    const QSize size = buttonSize(option, showTitle);
    return QRect(QPoint(option.rect.right() - kPadX - size.width() + 1,
                        option.rect.center().y() - size.height() / 2),
                 size);
}

// Works leftwards from the show button, so its place depends on both titles. With the show button
// at 288 and an undo button 60 wide, it starts at 288 - 8 - 60 = 220.
QRect FileChangeRowDelegate::undoRect(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const QSize size =
        buttonSize(option, index.data(FileChangesListModel::actionTitleRole).toString());
    const QRect show = showRect(option, index);
    return QRect(QPoint(show.left() - kButtonGap - size.width(),
                        option.rect.center().y() - size.height() / 2),
                 size);
}

// What remains for text after the padding, both buttons, the gap between them and 16 pixels before
// the buttons. A row of 400 with buttons of 100 and 60 gives 400 - 24 - 168 - 16 = 192. Narrow
// rows stop at 80, so shortening still has a positive width to work with.
int FileChangeRowDelegate::textWidth(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const int buttons =
        buttonSize(option, showTitle).width() + kButtonGap +
        buttonSize(option, index.data(FileChangesListModel::actionTitleRole).toString()).width();
    return std::max(80, option.rect.width() - 2 * kPadX - buttons - 16);
}

// The one place where texts are fitted to a row. The subtitle is measured in the caption font it
// is later drawn in; measuring it in the row's font would shorten words at the wrong width.
FileChangeRowDelegate::Shown FileChangeRowDelegate::shown(const QStyleOptionViewItem& option,
                                                          const QModelIndex& index) const {
    const int width = textWidth(option, index);
    const QFont caption = captionFont(option.font);
    return {option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, width),
            kit::shortenLongWords(index.data(FileChangesListModel::subtitleRole).toString(),
                                  QFontMetrics(caption), width),
            width, caption};
}

// A text counts as shortened when what shown() returns differs from the model's string, so a row
// that fits gets the date alone.
QString FileChangeRowDelegate::toolTip(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const Shown texts = shown(option, index);
    QStringList lines;
    if (const QString path = index.data().toString(); texts.title != path)
        lines << path;
    if (const QString subtitle = index.data(FileChangesListModel::subtitleRole).toString();
        texts.subtitle != subtitle)
        lines << subtitle;
    lines << index.data(Qt::ToolTipRole).toString();
    return lines.join(QLatin1Char('\n'));
}

// The height depends on the width in option.rect, because the subtitle wraps to it. The 10'000
// only gives the wrapping room to grow. With a title 16 high, a subtitle of 28 and buttons of 30,
// the row is max(16 + 2 + 28, 30) + 16 = 62.
QSize FileChangeRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const Shown texts = shown(option, index);
    const QRect subtitle =
        QFontMetrics(texts.subtitleFont)
            .boundingRect(QRect(0, 0, texts.width, 10'000), Qt::TextWordWrap, texts.subtitle);
    const int text = option.fontMetrics.height() + kLineGap + subtitle.height();
    const int buttons = buttonSize(option, showTitle).height();
    return {option.rect.width(), std::max(text, buttons) + 2 * kPadY};
}

void FileChangeRowDelegate::paintButton(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QRect& rect, const QString& text, bool enabled,
                                        bool focused) const {
    QStyleOptionButton button;
    button.rect = rect;
    button.text = text;
    button.palette = option.palette;
    button.fontMetrics = option.fontMetrics;
    button.state = QStyle::State_Raised;
    // The state flag alone isn't enough: the palette's current group must also be switched, or
    // colours looked up without naming a group stay those of an enabled button.
    if (enabled)
        button.state |= QStyle::State_Enabled;
    else
        button.palette.setCurrentColorGroup(QPalette::Disabled);
    // Some styles draw a focus frame only when the keyboard flag accompanies the focus flag.
    if (focused)
        button.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

void FileChangeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // The view uses one painter for many rows, so the pen and font set here must be put back
    // before the next row.
    painter->save();
    const Shown texts = shown(option, index);
    const QRect titleRect(option.rect.left() + kPadX, option.rect.top() + kPadY, texts.width,
                          option.fontMetrics.height());
    painter->setPen(kit::SemanticColor::primary(option.palette));
    painter->setFont(option.font);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, texts.title);
    painter->setFont(texts.subtitleFont);
    painter->setPen(kit::SemanticColor::secondary(option.palette));
    // The subtitle starts two pixels below the title and may run to the row's bottom edge. It fits
    // because sizeHint() wrapped the same text at the same width.
    const QRect subtitleRect(titleRect.left(), titleRect.bottom() + 1 + kLineGap, texts.width,
                             option.rect.bottom() - titleRect.bottom() - kLineGap);
    painter->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      texts.subtitle);

    // Without a callback, undo counts as enabled. editorEvent() and the list's isButtonEnabled()
    // apply the same rule, and the three must agree.
    const bool canUndo = !undoEnabled_ || undoEnabled_();
    // The list's keyboard focus is on one of its rows' buttons.
    const auto* list = qobject_cast<const FileChangesListView*>(option.widget);
    // In another kind of view there is no button focus to ask for, so neither button is drawn
    // focused.
    const auto focus = list ? list->focusedButton() : std::nullopt;
    const auto focused = [&](FileChangesListView::Button button) {
        return focus && focus->row == index.row() && focus->button == button;
    };
    paintButton(painter, option, undoRect(option, index),
                index.data(FileChangesListModel::actionTitleRole).toString(), canUndo,
                focused(FileChangesListView::Button::undo));
    paintButton(painter, option, showRect(option, index), showTitle,
                index.data(FileChangesListModel::hasSavedCopyRole).toBool(),
                focused(FileChangesListView::Button::show));

    // The separator takes the row's last pixel line, indented on the left to align with the text.
    painter->setPen(kit::SemanticColor::separator(option.palette));
    painter->drawLine(option.rect.bottomLeft() + QPoint(kPadX, 0), option.rect.bottomRight());
    painter->restore();
}

// The buttons exist only as paint, so a click is matched against the rectangles that paint() uses.
// A left release acts; other events return false and stay unhandled.
bool FileChangeRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                        const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    if (undoRect(option, index).contains(at)) {
        // A release on a disabled button sends no signal but still returns true, so it is consumed
        // and not treated as a click on the row.
        if (!undoEnabled_ || undoEnabled_())
            emit undoClicked(index.row());
        return true;
    }
    if (showRect(option, index).contains(at)) {
        if (index.data(FileChangesListModel::hasSavedCopyRole).toBool())
            emit showClicked(index.row());
        return true;
    }
    return false;
}

bool FileChangeRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        // The base class would show the model's tooltip text, which is just the date, so tooltips
        // are handled here. Other help events still go to it.
        QToolTip::showText(event->globalPos(), toolTip(option, index), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace orrindel
