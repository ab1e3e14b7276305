#pragma once

#include <QString>

class QFontMetrics;

namespace orrindel::kit {

// The text with every word wider than `width` shortened in the middle until it fits; the spaces
// and line breaks between words stay as they are. A long name inside a sentence keeps its start
// and its end, and the sentence around it stays whole, so the text can wrap into `width`.
QString shortenLongWords(const QString& text, const QFontMetrics& metrics, int width);

} // namespace orrindel::kit
