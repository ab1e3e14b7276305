#include "kit/GrowingTextEdit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace orrindel::kit {

namespace {

// Room below the last line, as the editors have always had.
constexpr int kSlack = 4;

} // namespace

GrowingTextEdit::GrowingTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document counts the widest line it has laid out since its width last changed, and a
    // line may have stood wider for a moment while a word was typed at its end: that width would
    // let the caret scroll the text sideways and hide the first letters of every line.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int most) {
        if (most != 0)
            horizontalScrollBar()->setRange(0, 0);
    });
    connect(document(), &QTextDocument::contentsChanged, this, &GrowingTextEdit::textChanged);
}

void GrowingTextEdit::setLineRange(int fewest, int most) {
    fewest_ = std::max(1, fewest);
    most_ = std::max(fewest_, most);
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    placeScrollBar();
    updateGeometry();
}

bool GrowingTextEdit::hasHeightForWidth() const {
    return grows();
}

GrowingTextEdit::Lines GrowingTextEdit::linesAt(int width) const {
    // The width the editor's document lays its lines out in: the viewport's, without the
    // vertical scroll bar, less the document's margins.
    const QMargins frame = contentsMargins();
    const QMargins viewport = viewportMargins();
    const qreal margin = document()->documentMargin();
    const qreal lineWidth = std::max<qreal>(1, width - frame.left() - frame.right() -
                                                   viewport.left() - viewport.right() - 2 * margin);
    const QTextOption option = document()->defaultTextOption();
    const QFont font = document()->defaultFont();
    Lines lines;
    for (QTextBlock block = document()->begin(); block.isValid() && lines.count <= most_;
         block = block.next()) {
        QTextLayout layout(block.text(), font);
        layout.setTextOption(option);
        layout.beginLayout();
        while (lines.count <= most_) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            if (++lines.count > most_)
                break;
            lines.height += line.height();
            if (line.leading() < 0)
                lines.height += std::ceil(line.leading());
        }
        layout.endLayout();
    }
    return lines;
}

int GrowingTextEdit::heightOf(const Lines& lines) const {
    qreal height = lines.height;
    if (lines.count < fewest_)
        height += (fewest_ - lines.count) * QFontMetricsF(document()->defaultFont()).lineSpacing();
    const QMargins frame = contentsMargins();
    const QMargins viewport = viewportMargins();
    return static_cast<int>(std::ceil(height + 2 * document()->documentMargin())) + frame.top() +
           frame.bottom() + viewport.top() + viewport.bottom() + kSlack;
}

int GrowingTextEdit::heightForWidth(int width) const {
    if (!grows())
        return QPlainTextEdit::heightForWidth(width);
    return heightOf(linesAt(width));
}

QSize GrowingTextEdit::sizeHint() const {
    const QSize hint = QPlainTextEdit::sizeHint();
    if (!grows())
        return hint;
    return {hint.width(), heightForWidth(isVisible() ? width() : hint.width())};
}

QSize GrowingTextEdit::minimumSizeHint() const {
    const QSize hint = QPlainTextEdit::minimumSizeHint();
    if (!grows())
        return hint;
    return {hint.width(), heightOf({})};
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeScrollBar();
}

void GrowingTextEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        textChanged();
}

void GrowingTextEdit::placeScrollBar() {
    if (!grows())
        return;
    const bool more = linesAt(width()).count > most_;
    setVerticalScrollBarPolicy(more ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void GrowingTextEdit::textChanged() {
    if (!grows())
        return;
    placeScrollBar();
    updateGeometry();
}

} // namespace orrindel::kit
