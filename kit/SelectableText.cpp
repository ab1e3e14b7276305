/*
 * Sizes a read-only text edit to the height its text needs at a given width. When the document's
 * contents change, updateGeometry() makes the parent layout ask for the size again, and
 * heightForWidth() answers by laying out a copy of the text.
 */
#include "kit/SelectableText.h"

#include <QScrollBar>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace orrindel::kit {

SelectableText::SelectableText(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A label that selects by keyboard takes the focus only from a click; this is a Tab stop.
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
}

void SelectableText::setText(const QString& text) {
    // Setting plain text resets the cursor and the selection, so the same text given again leaves
    // the user's selection alone.
    if (text != toPlainText())
        setPlainText(text);
}

int SelectableText::heightOfLines(int lines) const {
    const int frame = 2 * frameWidth();
    const auto margin = 2 * document()->documentMargin();
    return frame + static_cast<int>(std::ceil(margin + lines * fontMetrics().lineSpacing()));
}

int SelectableText::heightForWidth(int width) const {
    const int frame = 2 * frameWidth();
    // Measured on a clone, as setting a text width on the shown document would lay that one out
    // again. The width is kept at 1 or more because QTextDocument takes a negative width as no
    // wrapping.
    std::unique_ptr<QTextDocument> laidOut(document()->clone());
    laidOut->setDefaultFont(font());
    laidOut->setTextWidth(std::max(1, width - frame));
    return frame + static_cast<int>(std::ceil(laidOut->size().height()));
}

QSize SelectableText::sizeHint() const {
    const int width = QTextEdit::sizeHint().width();
    return {width, heightForWidth(isVisible() ? this->width() : width)};
}

QSize SelectableText::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 8, heightOfLines(1)};
}

} // namespace orrindel::kit
