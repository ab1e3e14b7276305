#pragma once

#include <QLabel>

namespace orrindel::kit {

// A one-line label that shortens its text in the middle when it is too narrow; the whole text
// stays in the tooltip. Selectable when asked to, so a path can still be copied.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QString text, QWidget* parent = nullptr);

    QString fullText() const { return full_; }
    void setFullText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void elide();

    QString full_;
};

} // namespace orrindel::kit
