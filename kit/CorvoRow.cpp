/*
 * The constructor assembles the whole row: a horizontal layout takes the symbol column, the text
 * column and the trailing widget, in that order. What the row holds is settled there from the
 * arguments, so symbol_ and subtitle_ stay null when their argument is absent.
 */
#include "kit/CorvoRow.h"

#include "kit/ElidedLabel.h"
#include "kit/Environment.h"
#include "kit/SymbolView.h"
#include "kit/TextTone.h"
#include "kit/Tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orrindel::kit {
namespace {

constexpr int kSymbolColumn = 18;
constexpr int kSymbolSize = 16;

} // namespace

CorvoRow::CorvoRow(const QString& title, const std::optional<QString>& subtitle,
                   bool subtitleIsPath, const std::optional<QString>& systemImage,
                   QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(Layout::size8));

    if (systemImage) {
        // The fixed-width wrapper, not the symbol, decides where the text starts, so symbols of
        // different widths don't shift it.
        auto* column = new QWidget(this);
        column->setFixedWidth(kSymbolColumn);
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        // The colour is passed as a function, so the accent is looked up from the widget it is
        // called with, not frozen here.
        symbol_ = new SymbolView(
            *systemImage, kSymbolSize,
            [](const QWidget* w) { return accentOf(w).text().resolve(w); }, column);
        columnLayout->addWidget(symbol_, 0, Qt::AlignCenter);
        layout->addWidget(column);
    }

    text_ = new QWidget(this);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* textLayout = new QVBoxLayout(text_);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(px(Layout::size2));
    title_ = new ElidedLabel(title, text_);
    textLayout->addWidget(title_);
    if (subtitle) {
        if (subtitleIsPath) {
            subtitle_ = new ElidedLabel(*subtitle, text_);
        } else {
            subtitle_ = new QLabel(*subtitle, text_);
            // Left to detect the format itself, QLabel would render a subtitle such as "<b>x</b>"
            // as markup.
            subtitle_->setTextFormat(Qt::PlainText);
            subtitle_->setWordWrap(true);
            // An ignored width hint keeps a long subtitle from widening the row; height-for-width
            // lets the layout ask how tall the text is once wrapped.
            QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Minimum);
            wrapping.setHeightForWidth(true);
            subtitle_->setSizePolicy(wrapping);
        }
        subtitle_->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
        setTextStyle(subtitle_, TextStyle::subheadline);
        setTone(subtitle_, Tone::secondary);
        textLayout->addWidget(subtitle_);
    }
    layout->addWidget(text_, 1);

    // The layout's spacing keeps at least 8 pixels between the text and the trailing controls.
    if (trailing) {
        // The row owns the trailing widget from here on, whatever parent it had before.
        trailing->setParent(this);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

} // namespace orrindel::kit
