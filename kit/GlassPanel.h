#pragma once

#include <QWidget>

namespace orrindel::kit {

// Content on a rounded panel of radius 16: a translucent material with a hairline border
// (stronger with increased contrast). There is no glass effect on this desktop, so this is the
// panel's only look.
class GlassPanel : public QWidget {
    Q_OBJECT
  public:
    explicit GlassPanel(QWidget* parent = nullptr);

    QColor borderColor() const;
    double borderWidth() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orrindel::kit
