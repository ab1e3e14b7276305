#pragma once

#include <QPushButton>

namespace orrindel::kit {

// A push button whose label keeps the kit's padding from its border however long it is: the
// styles pad a short label out to their usual button width, but leave a long one only a few
// pixels on either side (Fusion: 80 pixels wide at least, then 5 pixels beside the text).
class CorvoButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;

    // The space between the label and each side of the button, its border included.
    static int labelInset(const QPushButton& button);

    QSize sizeHint() const override;
};

} // namespace orrindel::kit
