#include "app/transfer/views/GitignoreRuleButton.h"

#include "kit/CorvoButtonStyle.h"
#include "kit/HoverTip.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace orrindel {
namespace {

const QString kBefore = QStringLiteral("Add ");
const QString kAfter = QStringLiteral(" to .gitignore");

QString line(const QString& rule) {
    return kBefore + rule + kAfter;
}

// An ampersand in the rule stays one rather than marking a mnemonic.
QString asLabel(const QString& text) {
    return QString(text).replace(QChar(u'&'), QStringLiteral("&&"));
}

} // namespace

GitignoreRuleButton::GitignoreRuleButton(QWidget* parent) : kit::CorvoButton(parent) {
    kit::CorvoButtonStyle::apply(this, kit::CorvoButtonStyle::Role::secondary);
    shorten();
}

void GitignoreRuleButton::setRule(const QString& rule) {
    rule_ = rule;
    shorten();
}

QString GitignoreRuleButton::fullText() const {
    return line(rule_);
}

void GitignoreRuleButton::changeEvent(QEvent* event) {
    kit::CorvoButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        shorten();
}

void GitignoreRuleButton::shorten() {
    // Worked out from the widest the button may be rather than its width now, which its layout
    // sets only later: its text is right as soon as the rule is.
    const QFontMetrics metrics = fontMetrics();
    const int label = maximumWidth() - 2 * labelInset(*this);
    const QString whole = fullText();
    QString shown = whole;
    if (metrics.horizontalAdvance(whole) > label) {
        const int room =
            label - metrics.horizontalAdvance(kBefore) - metrics.horizontalAdvance(kAfter);
        shown = line(metrics.elidedText(rule_, Qt::ElideMiddle, std::max(0, room)));
    }
    if (asLabel(shown) != text())
        setText(asLabel(shown));
    kit::HoverTip::set(this, shown == whole ? QString() : whole);
    setAccessibleName(whole);
}

} // namespace orrindel
