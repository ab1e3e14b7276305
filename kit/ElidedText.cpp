#include "kit/ElidedText.h"

#include <QFontMetrics>

#include <algorithm>

namespace orrindel::kit {

QString shortenLongWords(const QString& text, const QFontMetrics& metrics, int width) {
    // However narrow, a shortened word still shows its ellipsis.
    width = std::max(width, metrics.horizontalAdvance(QChar(0x2026)));
    QString shown;
    shown.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString word = text.mid(at, end - at);
        if (metrics.horizontalAdvance(word) > width) {
            // Word joiners keep a line from breaking at the ellipsis, so the word stays in one
            // piece as a name.
            shown += metrics.elidedText(word, Qt::ElideMiddle, width)
                         .replace(QChar(0x2026), QStringLiteral("\u2060\u2026\u2060"));
        } else {
            shown += word;
        }
        while (end < text.size() && text.at(end).isSpace())
            shown += text.at(end++);
        at = end;
    }
    return shown;
}

} // namespace orrindel::kit
