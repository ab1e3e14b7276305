#pragma once

#include <QWidget>

namespace orrindel::kit {

// The kit's rounded panel background: the control background with a faint light gradient at the
// top, a hairline border (stronger with increased contrast) and a soft shadow.
class CorvoSurface : public QWidget {
    Q_OBJECT
  public:
    explicit CorvoSurface(double radius, QWidget* parent = nullptr);

    double radius() const { return radius_; }
    // The border as drawn now: its colour and width.
    QColor borderColor() const;
    double borderWidth() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double radius_;
};

// Padded content on a surface of radius 10 that fills the width offered to it; the items are
// as far apart as the padding.
class CorvoCard : public CorvoSurface {
    Q_OBJECT
  public:
    explicit CorvoCard(double padding, QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
};

} // namespace orrindel::kit
