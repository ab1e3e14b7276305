#pragma once

#include <QObject>

class QAbstractButton;

namespace orrindel::kit {

// On this desktop Return (and Enter) presses the button that has the keyboard focus, as Space
// does: a window's default button or Return shortcut answers it only while the focus is
// elsewhere, in a field. Check boxes and radio buttons are choices, not buttons: Return there
// goes on to the default button as before. Watches the whole application while it lives.
class ReturnPressesButton : public QObject {
    Q_OBJECT
  public:
    explicit ReturnPressesButton(QObject* parent = nullptr);
    ~ReturnPressesButton() override;

    // The button Return presses when `focused` has the focus, or null.
    static QAbstractButton* pressedBy(QObject* focused);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orrindel::kit
