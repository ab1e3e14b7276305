#pragma once

#include "kit/ElidedComboBox.h"

namespace orrindel {

// The secret's project: choosing another in its menu moves the secret. The keys that would step
// through the projects on the spot (the arrows, Page Up and Down, Home, End) and Return open the
// menu instead, and the wheel leaves it alone, so no key or scroll moves a secret by itself.
// A project name too long for the picker is shortened with an ellipsis.
class ProjectPicker : public kit::ElidedComboBox {
    Q_OBJECT
  public:
    explicit ProjectPicker(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace orrindel
