/*
 * Dims a widget's text to a weaker foreground colour and sets its font from a text style. The tone
 * is kept as a property on the widget, and an event filter owned by the widget works the colour
 * out again when its palette, parent or polish changes. The font side keeps no state: it starts
 * from the application's font at each call, so calls don't add up.
 */
#include "kit/TextTone.h"

#include "kit/SemanticColor.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace orrindel::kit {
namespace {

constexpr const char* kTone = "corvoTone";

// Recomputes the toned text colour from what the widget would inherit without it.
class ToneKeeper : public QObject {
  public:
    explicit ToneKeeper(QWidget* widget) : QObject(widget) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::ParentChange:
        case QEvent::Polish:
            refresh(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }

    static void refresh(QWidget* widget) {
        // The parent's palette is the source, since the widget's own already holds the toned
        // colour and would be dimmed again.
        const QPalette inherited =
            widget->parentWidget() ? widget->parentWidget()->palette() : QApplication::palette();
        const auto tone = static_cast<Tone>(widget->property(kTone).toInt());
        const QColor color = tone == Tone::secondary ? SemanticColor::secondary(inherited)
                                                     : SemanticColor::tertiary(inherited);
        QPalette palette = widget->palette();
        // setPalette below sends another PaletteChange through this filter; stopping once the
        // colour matches ends that loop.
        if (palette.color(QPalette::Active, QPalette::WindowText) == color &&
            palette.color(QPalette::Active, QPalette::Text) == color)
            return;
        for (auto role : {QPalette::WindowText, QPalette::Text}) {
            palette.setColor(QPalette::Active, role, color);
            palette.setColor(QPalette::Inactive, role, color);
        }
        widget->setPalette(palette);
    }
};

} // namespace

void setTone(QWidget* widget, Tone tone) {
    const bool first = !widget->property(kTone).isValid();
    widget->setProperty(kTone, static_cast<int>(tone));
    // One filter is enough: later calls change just the property it reads.
    if (first)
        widget->installEventFilter(new ToneKeeper(widget));
    ToneKeeper::refresh(widget);
}

void setTextStyle(QWidget* widget, TextStyle style, int weight) {
    QFont font = QApplication::font();
    // A font sized in pixels reports -1 points, so 10 stands in; a caption is then 8.5 and a title
    // 14.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    switch (style) {
    case TextStyle::caption:
        font.setPointSizeF(base - 1.5);
        break;
    case TextStyle::subheadline:
        font.setPointSizeF(base - 1);
        break;
    case TextStyle::body:
        break;
    case TextStyle::title:
        font.setPointSizeF(base + 4);
        font.setWeight(QFont::DemiBold);
        break;
    }
    // Comes after the switch so that a given weight also replaces the title's DemiBold.
    if (weight >= 0)
        font.setWeight(static_cast<QFont::Weight>(weight));
    widget->setFont(font);
}

} // namespace orrindel::kit
