#pragma once

#include <QPushButton>

namespace orrindel::kit {

// A button in the platform's plain style: its label or symbol with no frame, untinted. With the
// keyboard focus it shows the kit's ring, in the margin it keeps for it.
class PlainButton : public QPushButton {
    Q_OBJECT
  public:
    explicit PlainButton(const QString& text = QString(), QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orrindel::kit
