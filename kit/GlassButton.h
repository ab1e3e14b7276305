#pragma once

#include <QAbstractButton>

namespace orrindel::kit {

// A button on a rounded shape of radius 7: filled with the accent (prominent) or on a
// translucent material with a hairline border. The whole shape, padding included, takes clicks.
class GlassButton : public QAbstractButton {
    Q_OBJECT
  public:
    GlassButton(const QString& text, bool prominent, QWidget* parent = nullptr);

    bool prominent() const { return prominent_; }
    // 0.4 when disabled (pressed or not), else 0.8 while pressed, else 1.
    double opacity() const;
    QColor foregroundColor() const;
    QColor borderColor() const;
    double borderWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool prominent_;
};

} // namespace orrindel::kit
