#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace orrindel {

// Runs an action as a task of its own once a window has painted for the first time, so that
// slow work started by the action doesn't keep the window from appearing. A window that is
// never painted (hidden again at once, or on a platform that never exposes it) gets the action
// after `fallbackMs` all the same. Deletes itself when done.
class FirstPaint : public QObject {
    Q_OBJECT

  public:
    static void then(QWidget* window, std::function<void()> action, int fallbackMs = 2000);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FirstPaint(QWidget* window, std::function<void()> action, int fallbackMs);
    void finish();

    QPointer<QWidget> window_;
    std::function<void()> action_;
    QTimer fallback_;
    bool done_ = false;
};

} // namespace orrindel
