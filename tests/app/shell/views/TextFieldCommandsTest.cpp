// What the Edit menu's field commands offer for each kind of text field, and what they do.

#include "app/shell/views/TextFieldCommands.h"
#include "app/editor/ConcealedTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace orrindel {
namespace {

using TextFieldCommands::Command;

// Selects the first `selected` characters, or nothing for 0. The field has no parent yet: the
// caller must put it in a window's layout, which then owns it.
QLineEdit* line(const QString& text, int selected, bool readOnly = false,
                QLineEdit::EchoMode echo = QLineEdit::Normal) {
    auto* field = new QLineEdit(text);
    field->setEchoMode(echo);
    field->setReadOnly(readOnly);
    if (selected > 0)
        field->setSelection(0, selected);
    return field;
}

// A template because QPlainTextEdit and QTextEdit share these calls by name but have no common
// base that declares them.
template <typename Editor> Editor* editor(const QString& text, bool selected, bool readOnly) {
    auto* field = new Editor;
    field->setPlainText(text);
    field->setReadOnly(readOnly);
    if (selected)
        field->selectAll();
    return field;
}

TEST(TextFieldCommands, EachCommandIsOfferedOnlyWhereItCanAct) {
    struct Case {
        const char* field;
        // A function, not a widget, so that each field is made only in its own round and belongs
        // to that round's window.
        std::function<QWidget*()> make;
        bool clipboardHoldsText;
        bool cut, copy, paste, selectAll;
    };
    // The rows differ in one condition at a time. With "ab" of "abc" selected, a plain line edit
    // offers all four commands; read-only it loses cut and paste, and as a password field cut and
    // copy.
    const Case cases[] = {
        {"a line edit with a selection", [] { return line("abc", 2); }, true, true, true, true,
         true},
        {"a line edit without one", [] { return line("abc", 0); }, true, false, false, true, true},
        {"an empty line edit", [] { return line("", 0); }, true, false, false, true, false},
        {"a line edit, the clipboard empty", [] { return line("abc", 0); }, false, false, false,
         false, true},
        {"a read-only line edit", [] { return line("abc", 2, true); }, true, false, true, false,
         true},
        {"a password field", [] { return line("abc", 2, false, QLineEdit::Password); }, true, false,
         false, true, true},
        {"a text editor with a selection",
         [] { return editor<QPlainTextEdit>("abc", true, false); }, true, true, true, true, true},
        {"a read-only text editor", [] { return editor<QPlainTextEdit>("abc", true, true); }, true,
         false, true, false, true},
        {"an empty text editor", [] { return editor<QPlainTextEdit>("", false, false); }, true,
         false, false, true, false},
        {"a rich text editor", [] { return editor<QTextEdit>("abc", true, false); }, true, true,
         true, true, true},
        {"a list", [] { return new QListView; }, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Lives for one round and deletes its field at the end, so no focus carries over to the
        // next case.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QWidget* field = c.make();
        layout->addWidget(field);
        window.show();
        field->setFocus();
        // Set anew in each round, since the clipboard outlives the window and paste depends on it.
        if (c.clipboardHoldsText)
            QApplication::clipboard()->setText(QStringLiteral("clip"));
        else
            QApplication::clipboard()->clear();
        // Comparing with a std::string compares the text, not the pointers. The list has the focus
        // too but is no text field, so null is expected; the checks below still pass the list
        // itself and expect every command refused.
        ASSERT_EQ(TextFieldCommands::focusedField(&window),
                  c.field == std::string("a list") ? nullptr : field)
            << c.field;
        EXPECT_EQ(TextFieldCommands::canRun(field, Command::cut), c.cut) << c.field;
        EXPECT_EQ(TextFieldCommands::canRun(field, Command::copy), c.copy) << c.field;
        EXPECT_EQ(TextFieldCommands::canRun(field, Command::paste), c.paste) << c.field;
        EXPECT_EQ(TextFieldCommands::canRun(field, Command::selectAll), c.selectAll) << c.field;
    }
    QApplication::clipboard()->clear();
}

TEST(TextFieldCommands, APasswordIsNeverCopied) {
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // All seven characters are selected, so only the echo mode can stop the commands.
    QLineEdit* password = line("hunter2", 7, false, QLineEdit::Password);
    QWidget window;
    (new QVBoxLayout(&window))->addWidget(password);
    window.show();
    // Runs the commands without asking canRun() first: run() itself has to refuse them.
    TextFieldCommands::run(password, Command::copy);
    TextFieldCommands::run(password, Command::cut);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_EQ(password->text(), "hunter2");

    // The same command on an ordinary field shows that cut does work here: "visible" with three
    // characters selected leaves "ible" and puts "vis" on the clipboard.
    QLineEdit* plain = line("visible", 3);
    window.layout()->addWidget(plain);
    TextFieldCommands::run(plain, Command::cut);
    EXPECT_EQ(QApplication::clipboard()->text(), "vis");
    EXPECT_EQ(plain->text(), "ible");
    QApplication::clipboard()->clear();
}

TEST(TextFieldCommands, ASecretValuesEditorCopiesAndCutsConcealed) {
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QStringList concealed;
    QWidget window;
    // The editor hands copied text to this callback instead of the clipboard, and the test
    // collects it.
    auto* value = new ConcealedTextEdit([&](const QString& text) { concealed << text; });
    (new QVBoxLayout(&window))->addWidget(value);
    window.show();
    value->setPlainText(QStringLiteral("s3cret"));
    value->selectAll();
    // Copying keeps the text and its selection, so the cut after it hands over the same value: two
    // entries, and then an empty editor.
    TextFieldCommands::run(value, Command::copy);
    TextFieldCommands::run(value, Command::cut);
    EXPECT_EQ(concealed, (QStringList{"s3cret", "s3cret"}));
    EXPECT_EQ(value->toPlainText(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "before") << "the value went out in the clear";
    QApplication::clipboard()->clear();
}

} // namespace
} // namespace orrindel
