/*
 * Sets up a label that wraps, shows its text literally and carries it as accessible name too.
 */
#include "app/common/SheetTitle.h"

#include "kit/TextTone.h"

namespace orrindel {

SheetTitle::SheetTitle(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    kit::setTextStyle(this, kit::TextStyle::body, QFont::Bold);
    setAccessibleName(text);
}

} // namespace orrindel
