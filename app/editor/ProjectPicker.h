#pragma once

#include "kit/ElidedComboBox.h"

namespace orrindel {

// The secret's project: choosing another in its menu moves the secret, and nothing else does.
// The keys that would change the project on the spot open the menu instead: the arrows, Page Up
// and Down, Home, End, Space and Return, and a typed letter, digit or sign, which then marks the
// first project it starts in the open menu, still to be chosen. The wheel leaves it alone. A
// project name too long for the picker is shortened with an ellipsis.
class ProjectPicker : public kit::ElidedComboBox {
    Q_OBJECT
  public:
    explicit ProjectPicker(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace orrindel
