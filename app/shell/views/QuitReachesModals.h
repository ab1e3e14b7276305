#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace orrindel {

// A window's Quit answers its shortcut in the sheets and alerts shown over the window as well:
// they are windows of their own, where a window's shortcut would not reach. The action is added
// to each modal window that blocks the window, and to those that block them in turn.
class QuitReachesModals : public QObject {
  public:
    QuitReachesModals(QAction* quit, QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QAction> quit_;
};

} // namespace orrindel
