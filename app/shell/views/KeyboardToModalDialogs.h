#pragma once

#include <QObject>

class QWidget;

namespace orrindel {

// Keeps the keyboard with a sheet, alert or panel that waits for its answer over `window` (or over
// another dialog over it): a click on a window under it, which the window manager then makes the
// active window, gives the keyboard back to the dialog in front, as the desktop's own modal
// dialogs do. Else keys would go to a window that takes no input until the dialog is clicked.
class KeyboardToModalDialogs : public QObject {
  public:
    explicit KeyboardToModalDialogs(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
};

} // namespace orrindel
