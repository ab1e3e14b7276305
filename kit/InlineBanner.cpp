/*
 * Lays out a symbol, a wrapping message and an optional button in a row, all aligned to the top so
 * that they stay level with the message's first line when it wraps. The constructor makes the
 * parts once. The banner stores its kind and no colour: the colour is resolved against the current
 * palette when the symbol asks for it and each time the background is painted.
 */
#include "kit/InlineBanner.h"

#include "kit/CorvoButtonStyle.h"
#include "kit/KitColor.h"
#include "kit/RoundedShape.h"
#include "kit/StatusColor.h"
#include "kit/SymbolView.h"
#include "kit/Tokens.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace orrindel::kit {
namespace {

DynamicColor colorOf(InlineBanner::Kind kind) {
    switch (kind) {
    case InlineBanner::Kind::info:
        return StatusColor::info();
    case InlineBanner::Kind::warning:
        return StatusColor::warning();
    case InlineBanner::Kind::error:
        return StatusColor::dangerText();
    }
    // Reached only by a value outside the enumerators, which then counts as info, as it does in
    // symbolName.
    return StatusColor::info();
}

} // namespace

QString InlineBanner::symbolName(Kind kind) {
    switch (kind) {
    case Kind::info:
        return QStringLiteral("info.circle.fill");
    case Kind::warning:
        return QStringLiteral("exclamationmark.triangle.fill");
    case Kind::error:
        return QStringLiteral("xmark.octagon.fill");
    }
    return QStringLiteral("info.circle.fill");
}

InlineBanner::InlineBanner(Kind kind, const QString& message,
                           const std::optional<QString>& actionTitle, std::function<void()> action,
                           QWidget* parent)
    : QWidget(parent), kind_(kind) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* layout = new QHBoxLayout(this);
    const int padding = px(Space::m);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(px(Space::s));

    // The symbol is as tall as one line of text, so it sits level with the first line.
    const int lineHeight = QFontMetrics(font()).height();
    symbol_ = new SymbolView(
        symbolName(kind), std::min(lineHeight, 16),
        [kind](const QWidget* w) { return colorOf(kind).resolve(w->palette()); }, this);
    auto* symbolBox = new QWidget(this);
    symbolBox->setFixedSize(symbol_->width(), lineHeight);
    symbol_->setParent(symbolBox);
    // Centres the symbol in the line: one 16 high in a line of 20 sits 2 pixels down.
    symbol_->move(0, (lineHeight - symbol_->height()) / 2);
    layout->addWidget(symbolBox, 0, Qt::AlignTop);

    message_ = new QLabel(message, this);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy wrapping(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The policy built here replaces the label's own, so it has to carry this flag itself. Without
    // it the layout would not ask how tall the message is at the width it gets.
    wrapping.setHeightForWidth(true);
    message_->setSizePolicy(wrapping);
    layout->addWidget(message_, 1, Qt::AlignTop);

    // A title without an action, or an action without a title, makes no button, and actionButton()
    // stays null.
    if (actionTitle && action) {
        button_ = CorvoButtonStyle::make(*actionTitle, CorvoButtonStyle::Role::tertiary, this);
        // One line high, so its title sits level with the message's first line.
        button_->setFixedHeight(lineHeight + 2);
        connect(button_, &QPushButton::clicked, this, std::move(action));
        layout->addWidget(button_, 0, Qt::AlignTop);
    }
}

QColor InlineBanner::kindColor() const {
    return colorOf(kind_).resolve(palette());
}

void InlineBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    RoundedShape::fill(painter, QRectF(rect()), Radius::card, withOpacity(kindColor(), 0.1));
}

} // namespace orrindel::kit
