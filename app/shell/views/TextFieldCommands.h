#pragma once

#include <QKeySequence>

class QWidget;

namespace orrindel {

// The Edit menu's commands for the text field that has the keyboard focus (a line edit or a text
// editor): whether each can act on the field now, and running it through the field's own slot.
namespace TextFieldCommands {

enum class Command { cut, copy, paste, selectAll };

QKeySequence::StandardKey keyOf(Command command);

// The line edit or text editor that has the focus in `window` as the commands see it
// (CommandFocus; also while the window was in the background); null when the focus is elsewhere.
QWidget* focusedField(const QWidget* window);

// Cut needs a selection that may leave an editable field; Copy a selection that may leave the
// field (never a password's); Paste an editable field and text on the clipboard; Select All some
// text.
bool canRun(const QWidget* field, Command command);

// Runs the command through the field's own function (cut(), copy(), paste(), selectAll()), so
// each field keeps its own rules: a secret value's editor copies concealed. Nothing when canRun()
// says no (a password is never copied).
void run(QWidget* field, Command command);

} // namespace TextFieldCommands

} // namespace orrindel
