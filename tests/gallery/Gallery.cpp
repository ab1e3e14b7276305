/*
 * Collects the scenes that registrars hand over during start-up and returns them grouped by view.
 * It also has helpers for builders: one puts loose components on a backdrop, the other moves the
 * keyboard focus once a window is shown. The scene list is the only state kept between calls, and
 * callers get copies of it.
 */
#include "tests/gallery/Gallery.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orrindel::gallery {
namespace {

std::vector<Scene>& registry() {
    // Built on first use, so a registrar in another file can add scenes whatever order the files'
    // globals are initialised in.
    static std::vector<Scene> all;
    return all;
}

} // namespace

Registrar::Registrar(std::vector<Scene> scenes) {
    registry().insert(registry().end(), scenes.begin(), scenes.end());
}

std::vector<Scene> scenes() {
    std::vector<Scene> sorted = registry();
    // Stability keeps registration order within a view: b/1, a/1, b/2 becomes a/1, b/1, b/2.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Scene& a, const Scene& b) { return a.view < b.view; });
    return sorted;
}

std::unique_ptr<QWidget> stage(QWidget* content, int width) {
    return stage({content}, width);
}

std::unique_ptr<QWidget> stage(std::initializer_list<QWidget*> contents, int width) {
    auto backdrop = std::make_unique<QWidget>();
    backdrop->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(backdrop.get());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    // Adding a widget to the layout makes it a child of the backdrop, which then deletes it.
    for (QWidget* content : contents)
        layout->addWidget(content);
    // Wrapped text asks for a tall minimum; the runner sizes the backdrop to its content instead.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addStretch();
    if (width > 0)
        backdrop->setFixedWidth(width);
    return backdrop;
}

void focusOnceShown(QWidget* window, std::function<QWidget*()> control) {
    // After the window's own starting focus, which its controls set as they show, before it.
    class OnShow : public QObject {
      public:
        OnShow(QWidget* window, std::function<QWidget*()> control)
            : QObject(window), window_(window), control_(std::move(control)) {
            // The window is also this object's parent, so the filter lives exactly as long as it
            // is needed.
            window->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == window_ && event->type() == QEvent::Show)
                QTimer::singleShot(0, this, [this] {
                    window_->activateWindow();
                    if (QWidget* control = control_())
                        control->setFocus(Qt::TabFocusReason);
                });
            // Returning false lets the window handle the event as usual.
            return false;
        }

      private:
        QWidget* window_;
        std::function<QWidget*()> control_;
    };
    new OnShow(window, std::move(control));
}

} // namespace orrindel::gallery
