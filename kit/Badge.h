#pragma once

#include <QWidget>

namespace orrindel::kit {

// A short status text on a faint capsule of its kind's colour; the text keeps the primary colour.
class Badge : public QWidget {
    Q_OBJECT
  public:
    enum class Kind { neutral, accent, success, warning, danger };

    Badge(QString text, Kind kind, QWidget* parent = nullptr);

    QString text() const { return text_; }
    Kind kind() const { return kind_; }
    // The kind's colour as drawn here (the capsule shows it at 15 %).
    QColor kindColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    Kind kind_;
};

} // namespace orrindel::kit
