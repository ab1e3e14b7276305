#include "kit/Chip.h"

#include "kit/Capsule.h"
#include "kit/Environment.h"
#include "kit/FocusRing.h"
#include "kit/SemanticColor.h"
#include "kit/Symbol.h"
#include "kit/Tokens.h"

#include <QAbstractButton>
#include <QPainter>

namespace orrindel::kit {
namespace {

// A plain button that is only its symbol, drawn in the chip's foreground at the secondary level.
class RemoveButton : public QAbstractButton {
  public:
    explicit RemoveButton(Chip* chip) : QAbstractButton(chip), chip_(chip) {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override {
        return {Capsule::kRemoveButtonSize, Capsule::kRemoveButtonSize};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor color = withOpacity(chip_->foregroundColor(), isDown() ? 0.9 : 0.6);
        QRect symbol(0, 0, Capsule::kRemoveSymbolSize, Capsule::kRemoveSymbolSize);
        symbol.moveCenter(rect().center());
        drawSymbol(painter, QStringLiteral("xmark"), symbol, color);
        if (hasFocus())
            // Over the chip's fill, and the window's background where the button reaches past
            // the chip's rounded end.
            FocusRing::paintInside(painter, QRectF(rect()), width() / 2.0, this,
                                   {chip_->fillColor(), palette().color(QPalette::Window)});
    }

  private:
    Chip* chip_;
};

} // namespace

Chip::Chip(QString text, bool selected, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), selected_(selected) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
    if (onRemove) {
        remove_ = new RemoveButton(this);
        remove_->setAccessibleName(tr("Remove %1").arg(text_));
        connect(remove_, &QAbstractButton::clicked, this, std::move(onRemove));
    }
}

QColor Chip::fillColor() const {
    return selected_ ? accentOf(this).fill().resolve(this)
                     : SemanticColor::quaternaryFill(palette());
}

QColor Chip::foregroundColor() const {
    return selected_ ? accentOf(this).onFill().resolve(this) : SemanticColor::primary(palette());
}

QSize Chip::sizeHint() const {
    return Capsule::idealSize(Capsule::captionFont(font()), text_, remove_ != nullptr);
}

void Chip::resizeEvent(QResizeEvent*) {
    if (!remove_)
        return;
    // Centred on the symbol's place at the end of the capsule, reaching a little beyond it.
    const int size = Capsule::kRemoveButtonSize;
    const int symbolMiddle = width() - px(Space::s) - Capsule::kRemoveSymbolSize / 2;
    remove_->setGeometry(symbolMiddle - size / 2, (height() - size) / 2, size, size);
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Capsule::paint(painter, QRectF(QPointF(0, 0), QSizeF(sizeHint())), Capsule::captionFont(font()),
                   text_, fillColor(), foregroundColor());
}

} // namespace orrindel::kit
