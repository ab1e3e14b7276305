/*
 * Decides whether an editing command can act on a text field and runs it there. focusedField()
 * finds the field, stateOf() reduces the different Qt editor classes to one set of flags, and
 * canRun() judges each command by those flags alone. run() asks canRun() again before it acts,
 * then picks the field's concrete type so that the matching functions are called. Nothing is kept
 * between calls, so an answer from canRun() holds only until the field or the clipboard changes.
 */
#include "app/shell/views/TextFieldCommands.h"

#include "app/editor/ConcealedTextEdit.h"
#include "app/shell/views/CommandFocus.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace orrindel::TextFieldCommands {

namespace {

// What the commands need to know of a field, whichever kind it is.
struct FieldState {
    bool selection = false;
    bool editable = false;
    bool copyable = true;
    bool empty = true;
    bool canPaste = false;
};

// A widget of another kind keeps the defaults: no selection, not editable, empty, nothing to
// paste. No command can run on that.
FieldState stateOf(const QWidget* field) {
    FieldState state;
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
        state.selection = line->hasSelectedText();
        state.editable = !line->isReadOnly();
        // Any echo mode but Normal counts as secret, so both Cut and Copy are refused while Paste
        // and Select All still work.
        state.copyable = line->echoMode() == QLineEdit::Normal;
        state.empty = line->text().isEmpty();
        // QLineEdit has no canPaste() as the two editors do, so the clipboard's text is looked at
        // directly.
        state.canPaste = state.editable && !QApplication::clipboard()->text().isEmpty();
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field)) {
        state.selection = plain->textCursor().hasSelection();
        state.editable = !plain->isReadOnly();
        state.empty = plain->document()->isEmpty();
        state.canPaste = state.editable && plain->canPaste();
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(field)) {
        state.selection = rich->textCursor().hasSelection();
        state.editable = !rich->isReadOnly();
        state.empty = rich->document()->isEmpty();
        state.canPaste = state.editable && rich->canPaste();
    }
    return state;
}

bool isTextField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget);
}

// Runs a command on a field of a known kind. The field's own type picks the function, so a
// secret value's editor answers with its own cut() and copy(), which copy concealed.
template <typename Field> void apply(Field& field, Command command) {
    switch (command) {
    case Command::cut:
        field.cut();
        return;
    case Command::copy:
        field.copy();
        return;
    case Command::paste:
        field.paste();
        return;
    case Command::selectAll:
        field.selectAll();
        return;
    }
}

} // namespace

QKeySequence::StandardKey keyOf(Command command) {
    switch (command) {
    case Command::cut:
        return QKeySequence::Cut;
    case Command::copy:
        return QKeySequence::Copy;
    case Command::paste:
        return QKeySequence::Paste;
    case Command::selectAll:
        return QKeySequence::SelectAll;
    }
    return QKeySequence::UnknownKey;
}

QWidget* focusedField(const QWidget* window) {
    QWidget* focused = CommandFocus::widgetIn(window);
    // A disabled field counts as no field, even if the focus is recorded there.
    return focused && focused->isEnabled() && isTextField(focused) ? focused : nullptr;
}

bool canRun(const QWidget* field, Command command) {
    if (!field || !isTextField(field))
        return false;
    const FieldState state = stateOf(field);
    // For example, a read-only line edit in Normal mode with "abc" selected refuses Cut and Paste,
    // as it isn't editable, but allows Copy and Select All.
    switch (command) {
    case Command::cut:
        return state.selection && state.editable && state.copyable;
    case Command::copy:
        return state.selection && state.copyable;
    case Command::paste:
        return state.canPaste;
    case Command::selectAll:
        return !state.empty;
    }
    return false;
}

void run(QWidget* field, Command command) {
    if (!canRun(field, command))
        return;
    // The concealed editor must be tried before the general editor classes. cut() and copy() are
    // not virtual in Qt, so through a pointer to the base class Qt's own versions would run and
    // the value would be copied without concealment.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        apply(*line, command);
    else if (auto* concealed = qobject_cast<ConcealedTextEdit*>(field))
        apply(*concealed, command);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        apply(*plain, command);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        apply(*rich, command);
}

} // namespace orrindel::TextFieldCommands
