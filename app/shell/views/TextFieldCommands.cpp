#include "app/shell/views/TextFieldCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMetaObject>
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

FieldState stateOf(const QWidget* field) {
    FieldState state;
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
        state.selection = line->hasSelectedText();
        state.editable = !line->isReadOnly();
        state.copyable = line->echoMode() == QLineEdit::Normal;
        state.empty = line->text().isEmpty();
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

// The slot that runs a command on a field, and the key that stands for it.
struct CommandParts {
    const char* slot;
    QKeySequence::StandardKey key;
};

CommandParts partsOf(Command command) {
    switch (command) {
    case Command::cut:
        return {"cut", QKeySequence::Cut};
    case Command::copy:
        return {"copy", QKeySequence::Copy};
    case Command::paste:
        return {"paste", QKeySequence::Paste};
    case Command::selectAll:
        return {"selectAll", QKeySequence::SelectAll};
    }
    return {"", QKeySequence::UnknownKey};
}

} // namespace

QKeySequence::StandardKey keyOf(Command command) {
    return partsOf(command).key;
}

QWidget* focusedField(const QWidget* window) {
    QWidget* focused = window ? window->focusWidget() : nullptr;
    return focused && focused->isEnabled() && isTextField(focused) ? focused : nullptr;
}

bool canRun(const QWidget* field, Command command) {
    if (!field || !isTextField(field))
        return false;
    const FieldState state = stateOf(field);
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
    // By name, so that a field's own slot of that name answers (a secret value's editor copies
    // concealed); a key sent instead would meet the window's shortcuts on its way.
    QMetaObject::invokeMethod(field, partsOf(command).slot);
}

} // namespace orrindel::TextFieldCommands
