#pragma once

#include <QCheckBox>

class QStyleOptionButton;

namespace orrindel::kit {

// A check box that shows the keyboard focus with the kit's ring around its box and label, in a
// margin it keeps for it, in place of the style's faint mark around the label.
class CheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit CheckBox(const QString& text = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    // The style's option for the box and label as drawn: inside the ring's margin.
    void initDrawnOption(QStyleOptionButton* option) const;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orrindel::kit
