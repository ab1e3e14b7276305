/*
 * Stacks title, content and footer in one vertical layout. The content has a nested layout of its
 * own, so items added after construction still land above the footer.
 */
#include "kit/CorvoSection.h"

#include "kit/TextTone.h"
#include "kit/Tokens.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orrindel::kit {

CorvoSection::CorvoSection(const std::optional<QString>& title,
                           const std::optional<QString>& footer, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(Layout::size8));
    if (title) {
        title_ = new QLabel(*title, this);
        setTextStyle(title_, TextStyle::subheadline, QFont::DemiBold);
        setTone(title_, Tone::secondary);
        layout->addWidget(title_);
    }
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(px(Layout::size12));
    layout->addLayout(content_);
    if (footer) {
        footer_ = new QLabel(*footer, this);
        // Unwrapped, a long footer would force the section to be at least as wide as its full
        // line.
        footer_->setWordWrap(true);
        setTextStyle(footer_, TextStyle::caption);
        setTone(footer_, Tone::secondary);
        layout->addWidget(footer_);
    }
}

void CorvoSection::addWidget(QWidget* widget) {
    // The nested layout belongs to the section's outer one, so the widget becomes a child of the
    // section.
    content_->addWidget(widget);
}

} // namespace orrindel::kit
