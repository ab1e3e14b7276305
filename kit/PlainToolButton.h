#pragma once

#include <QToolButton>

namespace orrindel::kit {

// A tool button in the platform's plain style: its symbol or label with no frame until the pointer
// is over it. With the keyboard focus it shows the kit's ring along its edge, in place of the
// style's own faint mark.
class PlainToolButton : public QToolButton {
    Q_OBJECT
  public:
    explicit PlainToolButton(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orrindel::kit
