/*
 * Reads text out of Qt's editors with line feeds as its only line breaks.
 */
#include "app/editor/EditorText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace orrindel {

QString withLineFeeds(QString text) {
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QString editorText(const QPlainTextEdit* editor) {
    // toPlainText() would also turn non-breaking spaces into ordinary ones.
    return withLineFeeds(editor->document()->toRawText());
}

} // namespace orrindel
