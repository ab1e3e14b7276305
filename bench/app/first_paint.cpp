// The application as it starts for the user, reporting on its standard output "painted" when the
// main window is first painted and "rows" when the secret list first paints rows, once the
// launch's reload has landed in it; then quitting.
#include "app/shell/views/ApplicationMain.h"
#include "app/shell/views/OrrindelApp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {

// The viewport of the main window's secret list, when `widget` is it.
QAbstractItemView* secretListOf(QWidget* widget) {
    auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
    if (!view || view->viewport() != widget || view->accessibleName() != "Secrets")
        return nullptr;
    return view;
}

class StartMarks : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || !widget || widget->window()->objectName() != "main")
            return false;
        if (!painted_) {
            painted_ = true;
            (void)!::write(1, "painted\n", 8);
        }
        auto* list = secretListOf(widget);
        if (!rows_ && list && list->model() && list->model()->rowCount() > 0) {
            rows_ = true;
            (void)!::write(1, "rows\n", 5);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

  private:
    bool painted_ = false;
    bool rows_ = false;
};

} // namespace

int main(int argc, char** argv) {
    StartMarks filter;
    return orrindel::runApplicationProcess(
        argc, argv, [&](orrindel::OrrindelApp&) { qApp->installEventFilter(&filter); });
}
