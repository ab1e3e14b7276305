#include "kit/ElidedCheckBox.h"

#include "kit/HoverTip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

namespace orrindel::kit {

ElidedCheckBox::ElidedCheckBox(QString text, QWidget* parent)
    : CheckBox(text, parent), full_(std::move(text)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    elide();
}

QSize ElidedCheckBox::sizeHint() const {
    // Wide enough for the whole text, wherever there is room for it.
    const QFontMetrics metrics = fontMetrics();
    QSize hint = CheckBox::sizeHint();
    hint.rwidth() += metrics.horizontalAdvance(full_) - metrics.horizontalAdvance(text());
    return hint;
}

QSize ElidedCheckBox::minimumSizeHint() const {
    // The box and a few characters; the rest of the text is shortened away.
    QStyleOptionButton option;
    initStyleOption(&option);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
                    style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    const QSize least = CheckBox::minimumSizeHint();
    const int margins = least.width() - QCheckBox::minimumSizeHint().width();
    return {box + fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) * 3 + margins,
            least.height()};
}

void ElidedCheckBox::resizeEvent(QResizeEvent* event) {
    CheckBox::resizeEvent(event);
    elide();
}

void ElidedCheckBox::changeEvent(QEvent* event) {
    CheckBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedCheckBox::elide() {
    QStyleOptionButton option;
    initDrawnOption(&option);
    const int room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, room);
    if (shown != text())
        setText(shown);
    // The pointer shows the whole name; a screen reader reads it as the name, not again as a
    // description.
    HoverTip::set(this, shown == full_ ? QString() : full_);
    setAccessibleName(full_);
}

} // namespace orrindel::kit
