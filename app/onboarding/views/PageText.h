#pragma once

#include <QString>

class QLabel;

namespace orrindel {

// Texts of the setup pages. Fixed texts are written with inline Markdown (words between
// backticks show in code style); texts that come from data are shown as they are.
enum class PageTextStyle { body, secondary, caption, headline };

QLabel* fixedText(const QString& markdown, PageTextStyle style = PageTextStyle::body);
QLabel* dataText(const QString& text, PageTextStyle style = PageTextStyle::body);
// A data text in a grid's first column: it stays on one line.
QLabel* gridTitle(const QString& text);
void setFixedText(QLabel* label, const QString& markdown);
// The markup a fixed text is shown with.
QString inlineMarkup(const QString& markdown);

} // namespace orrindel
