/*
 * Shows or hides an error line along with its text and resolves its colour again whenever the
 * palette changes.
 */
#include "app/editor/DangerLabel.h"

#include "kit/StatusColor.h"
#include "kit/TextTone.h"

#include <QEvent>

namespace orrindel {

DangerLabel::DangerLabel(QWidget* parent) : kit::ElidedLabel(QString(), parent) {
    kit::setTextStyle(this, kit::TextStyle::caption);
    wrapAtSpaces();
    setVisible(false);
    recolor();
}

void DangerLabel::show(const QString& text) {
    setFullText(text);
    setVisible(!text.isEmpty());
}

void DangerLabel::changeEvent(QEvent* event) {
    kit::ElidedLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        recolor();
}

void DangerLabel::recolor() {
    const QColor color = kit::StatusColor::dangerText().resolve(palette());
    // setPalette() below causes another PaletteChange, which comes back here through
    // changeEvent(); this check ends that loop.
    if (palette().color(QPalette::WindowText) == color)
        return;
    QPalette tinted = palette();
    tinted.setColor(QPalette::WindowText, color);
    setPalette(tinted);
}

} // namespace orrindel
