/*
 * Paints the wash from an event filter on the view, reading appearance and accent at each paint,
 * so a change of either shows at the next repaint.
 */
#include "kit/ContentWash.h"

#include "kit/Environment.h"
#include "kit/KitColor.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace orrindel::kit {
namespace {

// Paints after the view's background and before its own painting and its children.
class WashPainter : public QObject {
  public:
    explicit WashPainter(QWidget* view) : QObject(view) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* view = static_cast<QWidget*>(watched);
            const Appearance appearance = appearanceOf(view);
            const QColor wash = accentOf(view).wash().resolve(appearance);
            QLinearGradient gradient(0, 0, 0, kContentWashHeight);
            gradient.setColorAt(0, withOpacity(wash, appearance.dark ? 0.07 : 0.04));
            gradient.setColorAt(1, withOpacity(wash, 0));
            // Ends with this block, before the view's own paintEvent opens a painter on the same
            // widget.
            QPainter painter(view);
            painter.fillRect(QRect(0, 0, view->width(), kContentWashHeight), gradient);
        }
        // Lets the view go on to paint its content over the wash.
        return false;
    }
};

} // namespace

void contentWash(QWidget* view) {
    // The view owns the filter. Call this once per view: each call adds another, and the washes
    // would add up.
    view->installEventFilter(new WashPainter(view));
    view->update();
}

} // namespace orrindel::kit
