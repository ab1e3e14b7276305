#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace orrindel {

// Which widget of a window the menus' commands act on. It is the one with the window's keyboard
// focus, except while the window's menu bar holds that because a menu was opened from the
// keyboard (Alt, or Alt and a menu's letter; the open menu itself may hold the application's
// focus meanwhile): then it is the widget that had the focus before, where the focus goes back
// when the menus close. Owned by the window; a window without one has no menu bar to take the
// focus.
class CommandFocus : public QObject {
    Q_OBJECT

  public:
    explicit CommandFocus(QWidget* window);

    // The widget of `window` the commands act on now (or would, were the window in front); null
    // when nothing in it has the focus.
    static QWidget* widgetIn(const QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow(QWidget* now);

    QWidget* window_;
    QPointer<QWidget> last_;
};

} // namespace orrindel
