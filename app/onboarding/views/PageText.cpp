/*
 * Makes the labels of the setup pages. Fixed texts go through inlineMarkup() and are shown as rich
 * text, while data texts are set as plain text, so tags in them appear literally. Both end in
 * styled(), which turns on word wrap and applies the chosen style.
 */
#include "app/onboarding/views/PageText.h"

#include "kit/TextTone.h"

#include <QLabel>
#include <QStringList>

namespace orrindel {

namespace {

QLabel* styled(QLabel* label, PageTextStyle style) {
    label->setWordWrap(true);
    switch (style) {
    case PageTextStyle::body:
        break;
    case PageTextStyle::secondary:
        kit::setTone(label, kit::Tone::secondary);
        break;
    case PageTextStyle::caption:
        kit::setTextStyle(label, kit::TextStyle::caption);
        kit::setTone(label, kit::Tone::secondary);
        break;
    case PageTextStyle::headline:
        kit::setTextStyle(label, kit::TextStyle::body, QFont::DemiBold);
        break;
    }
    return label;
}

} // namespace

QString inlineMarkup(const QString& markdown) {
    // Only code spans are used: the text between two backticks.
    const QStringList parts = markdown.split(QLatin1Char('`'));
    QString html;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Escaped before the tags are added, so a "<" in the text stays a character.
        const QString part = parts[i].toHtmlEscaped();
        // Odd parts follow an opening backtick, but count as code only when another part comes
        // after them, which proves a closing one. Three parts make the middle one code; with two,
        // the lone backtick is put back.
        const bool code = i % 2 == 1 && i + 1 < parts.size();
        if (code)
            html += QStringLiteral("<code>") + part + QStringLiteral("</code>");
        else
            html += (i % 2 == 1 ? QStringLiteral("`") : QString()) + part;
    }
    return html;
}

QLabel* fixedText(const QString& markdown, PageTextStyle style) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    setFixedText(label, markdown);
    return styled(label, style);
}

void setFixedText(QLabel* label, const QString& markdown) {
    label->setText(inlineMarkup(markdown));
    // Read out without the backticks.
    QString spoken = markdown;
    label->setAccessibleName(spoken.remove(QLatin1Char('`')));
}

QLabel* dataText(const QString& text, PageTextStyle style) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return styled(label, style);
}

QLabel* gridTitle(const QString& text) {
    QLabel* label = dataText(text);
    // Undoes the wrapping that styled() has just turned on.
    label->setWordWrap(false);
    return label;
}

} // namespace orrindel
