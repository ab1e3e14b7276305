#include "kit/PromptLineEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

namespace orrindel::kit {

namespace {

// The space QLineEdit keeps between its contents' edge and the text.
constexpr int kTextInset = 2;

} // namespace

PromptLineEdit::PromptLineEdit(QWidget* parent) : LineEdit(parent) {}

void PromptLineEdit::setPrompt(const QString& prompt) {
    prompt_ = prompt;
    update();
}

QMargins PromptLineEdit::iconMargins() const {
    // Qt lays the field's icons (its actions, the clear button) out from each side in turn and
    // keeps the text clear of the last one on either side, shown or only faded out.
    QMargins margins;
    for (const auto* icon : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (!icon->isVisibleTo(this))
            continue;
        const QRect at = icon->geometry();
        if (at.center().x() < width() / 2)
            margins.setLeft(std::max(margins.left(), at.right() + 1));
        else
            margins.setRight(std::max(margins.right(), width() - at.left()));
    }
    return margins;
}

void PromptLineEdit::paintEvent(QPaintEvent* event) {
    LineEdit::paintEvent(event);
    if (prompt_.isEmpty() || !text().isEmpty())
        return;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins() + iconMargins());
    const QFontMetrics metrics = fontMetrics();
    const QRect line(contents.x() + kTextInset,
                     contents.y() + (contents.height() - metrics.height() + 1) / 2,
                     contents.width() - 2 * kTextInset, metrics.height());
    QPainter painter(this);
    painter.setClipRect(contents);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(prompt_, Qt::ElideRight, line.width()));
}

} // namespace orrindel::kit
