/*
 * Sends copy and cut requests from the keyboard, the context menu and direct calls to the `copy_`
 * callback, after turning the text's break characters into line feeds. Requests on the current
 * selection pass through copySelection(), those on positions through copyRange(). Both cuts copy
 * before they remove. What QPlainTextEdit would export by itself is replaced with an empty
 * QMimeData.
 */
#include "app/editor/ConcealedTextEdit.h"

#include "app/editor/EditorText.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace orrindel {

ConcealedTextEdit::ConcealedTextEdit(Copy copy, QWidget* parent)
    : kit::GrowingTextEdit(parent), copy_(std::move(copy)) {
    setTabChangesFocus(true);
}

ConcealedTextEdit* ConcealedTextEdit::revealedValueView(Copy copy, const QFont& font) {
    auto* view = new ConcealedTextEdit(std::move(copy));
    view->setReadOnly(true);
    // Has to follow setReadOnly(), which resets the interaction flags and would drop this choice.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFont(font);
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setAutoFillBackground(false);
    view->document()->setDocumentMargin(0);
    view->setAccessibleName(QStringLiteral("Value"));
    return view;
}

void ConcealedTextEdit::copySelection() {
    const QString selected = textCursor().selectedText();
    if (selected.isEmpty() || !copy_)
        return;
    copy_(withLineFeeds(selected));
}

void ConcealedTextEdit::cut() {
    if (isReadOnly())
        return;
    // Copies first, since the removal leaves no selection to read.
    copySelection();
    textCursor().removeSelectedText();
}

namespace {

// characterCount() includes the closing paragraph separator, so "abc" counts 4 and its last
// position is 3; asking for 2 to 10 selects "c".
QTextCursor rangeIn(QTextDocument* document, int start, int end) {
    const int last = std::max(0, document->characterCount() - 1);
    QTextCursor cursor(document);
    cursor.setPosition(std::clamp(start, 0, last));
    cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

void ConcealedTextEdit::copyRange(int start, int end) {
    const QString chosen = rangeIn(document(), start, end).selectedText();
    if (!chosen.isEmpty() && copy_)
        copy_(withLineFeeds(chosen));
}

void ConcealedTextEdit::cutRange(int start, int end) {
    if (isReadOnly())
        return;
    copyRange(start, end);
    rangeIn(document(), start, end).removeSelectedText();
}

QMimeData* ConcealedTextEdit::createMimeDataFromSelection() const {
    return new QMimeData;
}

// Takes these keys before the base class, whose own copy and cut aren't virtual: they would put
// the empty data on the clipboard, and cut would still delete the text.
void ConcealedTextEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ConcealedTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool selected = textCursor().hasSelection();
    if (!isReadOnly()) {
        menu.addAction(tr("Cut"), this, &ConcealedTextEdit::cut)->setEnabled(selected);
    }
    menu.addAction(tr("Copy"), this, &ConcealedTextEdit::copy)->setEnabled(selected);
    if (!isReadOnly())
        menu.addAction(tr("Paste"), this, &QPlainTextEdit::paste)->setEnabled(canPaste());
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, &QPlainTextEdit::selectAll);
    menu.exec(event->globalPos());
}

} // namespace orrindel
