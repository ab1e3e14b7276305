/*
 * Builds a centred column once, in the constructor: symbol, title, then the optional message and
 * button. The widget has no setters of its own; the accessors hand out the parts. Those for the
 * message and the button return null when that part was not created.
 */
#include "kit/EmptyState.h"

#include "kit/CorvoButtonStyle.h"
#include "kit/Environment.h"
#include "kit/SymbolView.h"
#include "kit/TextTone.h"
#include "kit/Tokens.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrindel::kit {
namespace {

constexpr int kSymbolSize = 44;

} // namespace

EmptyState::EmptyState(const QString& title, const QString& systemImage,
                       const std::optional<QString>& message,
                       const std::optional<QString>& actionTitle, std::function<void()> action,
                       QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    const int padding = px(Space::xxl);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(px(Space::s));

    // The colour is passed as a function, so the accent is looked up from the widget each time it
    // is called, not fixed at construction.
    symbol_ = new SymbolView(
        systemImage, kSymbolSize, [](const QWidget* w) { return accentOf(w).text().resolve(w); },
        this);
    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout->addSpacing(px(Space::xs));

    title_ = new QLabel(title, this);
    setTextStyle(title_, TextStyle::title);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    layout->addWidget(title_);

    if (message) {
        message_ = new QLabel(*message, this);
        message_->setAlignment(Qt::AlignHCenter);
        message_->setWordWrap(true);
        setTone(message_, Tone::secondary);
        layout->addWidget(message_);
    }
    // An empty std::function tests false, so a title without an action adds neither the button nor
    // the extra space above it.
    if (actionTitle && action) {
        layout->addSpacing(px(Space::s));
        button_ = CorvoButtonStyle::make(*actionTitle, CorvoButtonStyle::Role::primary, this);
        connect(button_, &QPushButton::clicked, this, std::move(action));
        layout->addWidget(button_, 0, Qt::AlignHCenter);
    }
}

} // namespace orrindel::kit
