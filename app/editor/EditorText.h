#pragma once

#include <QString>

class QPlainTextEdit;

namespace orrindel {

// A text as the application keeps it: each of the text widget's own break characters (U+2028
// line separator, which Shift+Return types, and U+2029 paragraph separator) as a line feed.
QString withLineFeeds(QString text);
// What an editor holds, line breaks as line feeds, nothing else converted.
QString editorText(const QPlainTextEdit* editor);

} // namespace orrindel
