#include "app/accessibility/AtspiShownText.h"

#include <QAccessibleInterface>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

namespace orrindel {

namespace {

// The part of `widget` that its ancestors leave in view, in its own coordinates; empty when it
// isn't showing.
QRect inView(const QWidget& widget) {
    if (!widget.isVisible())
        return {};
    QRect shown = widget.rect();
    QPoint offset;
    for (const QWidget* at = &widget; !at->isWindow() && at->parentWidget();
         at = at->parentWidget()) {
        offset += at->pos();
        shown &= at->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

// The characters between two positions, and one more at either end (a position lies between two
// characters, and either may show in part), within [0, length].
TextSpan around(int first, int last, int length) {
    return {std::clamp(std::min(first, last) - 1, 0, length),
            std::clamp(std::max(first, last) + 1, 0, length)};
}

// The offsets of the line of text where `cursor` stands, with the end of its paragraph when it is
// the paragraph's last line.
TextSpan lineAt(const QTextCursor& cursor) {
    const QTextBlock block = cursor.block();
    const QTextLayout* layout = block.layout();
    const QTextLine line =
        layout ? layout->lineForTextPosition(cursor.positionInBlock()) : QTextLine();
    if (!line.isValid())
        return {cursor.position(), cursor.position() + 1};
    const int start = block.position() + line.textStart();
    const bool last = line.lineNumber() == layout->lineCount() - 1;
    return {start, start + line.textLength() + (last ? 1 : 0)};
}

// The lines of an editor that show in `shown` (viewport coordinates): from the line at its top
// to the line at its bottom.
template <typename Editor> TextSpan linesIn(const Editor& editor, const QRect& shown, int length) {
    const TextSpan top = lineAt(editor.cursorForPosition(shown.topLeft()));
    const TextSpan bottom = lineAt(editor.cursorForPosition(shown.bottomRight()));
    return {std::clamp(std::min(top.start, bottom.start), 0, length),
            std::clamp(std::max(top.end, bottom.end), 0, length)};
}

} // namespace

TextSpan shownCharacters(QAccessibleInterface& node) {
    const int length = node.textInterface() ? node.textInterface()->characterCount() : 0;
    QObject* object = node.object();
    if (auto* field = qobject_cast<QLineEdit*>(object)) {
        const QRect shown = inView(*field);
        if (shown.isEmpty())
            return {};
        const int middle = shown.center().y();
        return around(field->cursorPositionAt({shown.left(), middle}),
                      field->cursorPositionAt({shown.right(), middle}), length);
    }
    if (const auto* editor = qobject_cast<const QPlainTextEdit*>(object)) {
        const QRect shown = inView(*editor->viewport());
        return shown.isEmpty() ? TextSpan{} : linesIn(*editor, shown, length);
    }
    if (const auto* editor = qobject_cast<const QTextEdit*>(object)) {
        const QRect shown = inView(*editor->viewport());
        return shown.isEmpty() ? TextSpan{} : linesIn(*editor, shown, length);
    }
    return {0, length};
}

} // namespace orrindel
