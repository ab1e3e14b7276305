#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace orrindel {

// Gives the keyboard back to what a dialog opened over once the dialog closes while it holds the
// keyboard: a sheet, alert or panel over `window`, or over another dialog over it. The window
// manager picks a window for the keyboard as the dialog leaves the screen, but may do so while it
// still counts the dialog as the window's: then it passes the window over and leaves the keyboard
// nowhere, or with another program.
class KeyboardBackAfterDialogs : public QObject {
  public:
    explicit KeyboardBackAfterDialogs(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    // The dialog that was active as it began to hide.
    QPointer<QWidget> leaving_;
};

} // namespace orrindel
