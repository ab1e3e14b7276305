#pragma once

#include <QComboBox>

namespace orrindel::kit {

// A combo box that never widens its row for a long item: its chosen text is shortened at its end
// to fit, whole in the tooltip and for a screen reader (the box's value; its accessible name is
// its name). Its menu keeps within the box's window, where the style shortens long items (a
// screen reader hears them whole), and marks the item under the keyboard or pointer in the
// accent, as the window's lists do. While the menu shows, Escape is the menu's: it closes only the
// menu, before a shortcut of the window (such as one that leaves editing) sees the key.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

    // The chosen text as the box shows it, shortened to its width.
    QString shownText() const;
    // What choosing does: the tooltip (under the whole chosen text while it is shortened) and
    // what a screen reader hears as the box's description.
    void setHelp(const QString& help);

    void showPopup() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void updateToolTip();
    void highlightWithAccent();

    QString help_;
};

} // namespace orrindel::kit
