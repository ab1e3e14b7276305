// The application as it starts for the user, reporting "painted" on its standard output when the
// main window is first painted, then quitting.
#include "app/shell/views/ApplicationMain.h"
#include "app/shell/views/OrrindelApp.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!reported_ && event->type() == QEvent::Paint && widget &&
            widget->window()->objectName() == "main") {
            reported_ = true;
            (void)!::write(1, "painted\n", 8);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

  private:
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv) {
    FirstPaint filter;
    return orrindel::runApplicationProcess(
        argc, argv, [&](orrindel::OrrindelApp&) { qApp->installEventFilter(&filter); });
}
