#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace orrindel::kit {

// One short text (a tag) on a capsule: accent-filled when selected, with a remove button when
// the caller gives a remove action. It always takes its full width; it is never squeezed.
class Chip : public QWidget {
    Q_OBJECT
  public:
    Chip(QString text, bool selected, std::function<void()> onRemove = {},
         QWidget* parent = nullptr);

    QString text() const { return text_; }
    bool selected() const { return selected_; }
    // The remove button, or null when the chip has none.
    QAbstractButton* removeButton() const { return remove_; }
    QColor fillColor() const;
    QColor foregroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString text_;
    bool selected_;
    QAbstractButton* remove_ = nullptr;
};

} // namespace orrindel::kit
