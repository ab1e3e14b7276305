#include "kit/PromptLineEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace orrindel::kit {

namespace {

// The space QLineEdit keeps between its contents' edge and the text.
constexpr int kTextInset = 2;

} // namespace

PromptLineEdit::PromptLineEdit(QWidget* parent) : QLineEdit(parent) {}

void PromptLineEdit::setPrompt(const QString& prompt) {
    prompt_ = prompt;
    update();
}

void PromptLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (prompt_.isEmpty() || !text().isEmpty())
        return;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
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
