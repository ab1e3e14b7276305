// The baseline: an empty Qt Widgets window, reporting "painted" on its standard output when it is
// first painted, then quitting.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!reported_ && event->type() == QEvent::Paint) {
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
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1040, 680);
    FirstPaint filter;
    window.installEventFilter(&filter);
    window.show();
    return application.exec();
}
