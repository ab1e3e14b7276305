#pragma once

#include "kit/CheckBox.h"

namespace orrindel::kit {

// A check box whose text is shortened at its end when the box is too narrow for it; the whole
// text stays in the tooltip and the accessible name. It takes the width its layout gives it and
// never asks for more, so a long name never widens a list.
class ElidedCheckBox : public CheckBox {
    Q_OBJECT
  public:
    explicit ElidedCheckBox(QString text, QWidget* parent = nullptr);

    QString fullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void elide();

    QString full_;
};

} // namespace orrindel::kit
