#pragma once

#include <QLabel>
#include <QTextDocument>
#include <QTextOption>
#include <cmath>

namespace orrindel::testing {

// How wide a label's text is as the label lays it out in its width: the widest of its lines.
inline int labelTextWidth(const QLabel* label) {
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(label->font());
    // As a label wraps: at spaces only, a word too long for a line running past its end.
    QTextOption wrapping = document.defaultTextOption();
    wrapping.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(wrapping);
    const QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        document.setHtml(text);
    else
        document.setPlainText(text);
    if (label->wordWrap())
        document.setTextWidth(label->contentsRect().width());
    return static_cast<int>(std::ceil(document.idealWidth()));
}

} // namespace orrindel::testing
