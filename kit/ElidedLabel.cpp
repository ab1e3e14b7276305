/*
 * Keeps the whole text in full_ and hands QLabel only what fits. A change of text, wrapping, size
 * or font leads to elide(), which asks shownIn() for the lines at the current width, sets them,
 * then updates the hover tip and the accessible name. heightForWidth() goes through the same
 * shownIn(), so the height given to a layout rests on the same shortening as the text on screen.
 */
#include "kit/ElidedLabel.h"

#include "kit/ElidedText.h"
#include "kit/HoverTip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>

namespace orrindel::kit {

ElidedLabel::ElidedLabel(QString text, QWidget* parent)
    : ElidedLabel(std::move(text), Qt::ElideMiddle, parent) {}

ElidedLabel::ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent), full_(std::move(text)), mode_(mode) {
    // Plain text keeps characters such as angle brackets as they are; QLabel would otherwise guess
    // whether the text is markup.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    elide();
}

void ElidedLabel::setFullText(const QString& text) {
    full_ = text;
    updateGeometry();
    elide();
}

void ElidedLabel::setMaximumLineCount(int count) {
    // Zero or a negative count falls back to one line, which shownIn() and heightForWidth() rely
    // on.
    maximumLines_ = std::max(1, count);
    QSizePolicy policy(QSizePolicy::Ignored,
                       maximumLines_ > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(maximumLines_ > 1);
    setSizePolicy(policy);
    updateGeometry();
    elide();
}

void ElidedLabel::wrapAtSpaces() {
    wrapsAtSpaces_ = true;
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateGeometry();
    elide();
}

bool ElidedLabel::hasHeightForWidth() const {
    return maximumLines_ > 1 || wrapsAtSpaces_;
}

int ElidedLabel::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    if (wrapsAtSpaces_) {
        const QMargins margins = contentsMargins();
        const int inside = std::max(1, width - margins.left() - margins.right());
        // The shortened text is one string here, so its wrapped height is measured in a rectangle
        // with practically no limit downwards.
        const QRect lines = metrics.boundingRect(QRect(0, 0, inside, QWIDGETSIZE_MAX),
                                                 Qt::TextWordWrap, shownIn(inside).lines.front());
        return lines.height() + margins.top() + margins.bottom();
    }
    const auto lines = static_cast<int>(shownIn(width).lines.size());
    // The first line counts with its height, each further one with the line spacing: at height 16
    // and spacing 18, three lines need 16 + 2 * 18 = 52.
    return metrics.height() + (lines - 1) * metrics.lineSpacing();
}

// Wrapping at spaces is tested first, so it overrides any line limit.
ElidedLabel::Shown ElidedLabel::shownIn(int width) const {
    const QFontMetrics metrics(font());
    if (wrapsAtSpaces_) {
        const QString shown = shortenLongWords(full_, metrics, width);
        return {{shown}, shown != full_};
    }
    if (maximumLines_ <= 1) {
        const QString shown = metrics.elidedText(full_, mode_, width);
        return {{shown}, shown != full_};
    }
    QString text = full_;
    // A line break in the text becomes a space, so the only breaks shown are the ones made below.
    text.replace(QChar(u'\n'), QChar(u' '));
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Shown shown;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        // With a limit of 3, two lines are taken as laid out. When the third is created the list
        // holds 2, so all the text from its start is elided into it and the loop ends. A text that
        // runs out earlier never gets here and counts as not shortened.
        if (static_cast<int>(shown.lines.size()) == maximumLines_ - 1) {
            // The last line holds what is left, shortened at its end.
            const QString rest = text.mid(line.textStart());
            shown.lines << metrics.elidedText(rest, Qt::ElideRight, width);
            shown.shortened = shown.lines.back() != rest;
            break;
        }
        shown.lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown;
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // Measured on full_, not on the shown text, so the hint does not shrink once the text has been
    // shortened.
    return {metrics.horizontalAdvance(full_) + 2, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("…")) * 3, metrics.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

int ElidedLabel::shownWidth() const {
    if (!wrapsAtSpaces_)
        return width();
    // Until a layout has given it a width, the text shows whole.
    return testAttribute(Qt::WA_Resized) ? contentsRect().width() : QWIDGETSIZE_MAX;
}

void ElidedLabel::elide() {
    const Shown shown = shownIn(shownWidth());
    const QString lines = shown.lines.join(QChar(u'\n'));
    if (lines != text())
        setText(lines);
    // The pointer shows the whole text; a screen reader reads it as the name, not again as a
    // description.
    HoverTip::set(this, shown.shortened ? full_ : QString());
    setAccessibleName(full_);
}

} // namespace orrindel::kit
