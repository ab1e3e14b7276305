#pragma once

#include <QComboBox>

namespace orrindel::kit {

// A combo box that never widens its row for a long item: its chosen text is shortened at its end
// to fit, whole in the tooltip, in the menu and for a screen reader.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

    // The chosen text as the box shows it, shortened to its width.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void updateToolTip();
};

} // namespace orrindel::kit
