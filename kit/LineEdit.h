#pragma once

#include <QLineEdit>

namespace orrindel::kit {

// A line edit in the style's frame that shows the keyboard focus with the kit's ring along its
// frame, over the style's own faint mark. Without a frame (in a kit::FieldBox, which draws the
// ring itself) it is a plain line edit.
class LineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit LineEdit(QWidget* parent = nullptr);
    explicit LineEdit(const QString& text, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orrindel::kit
