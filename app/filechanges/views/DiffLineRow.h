#pragma once

#include "core/files/DiffLine.h"

#include <QWidget>

class QLabel;

namespace orrindel {

// One line of a file change's diff: its kind's marker in a narrow column, then the line's text,
// which can be selected. Added and removed lines carry a tinted background.
class DiffLineRow : public QWidget {
    Q_OBJECT
  public:
    explicit DiffLineRow(const DiffLine& line, QWidget* parent = nullptr);

    static QString marker(DiffLine::Kind kind);
    QLabel* markerLabel() const { return marker_; }
    QLabel* textLabel() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    DiffLine::Kind kind_;
    QLabel* marker_;
    QLabel* text_;
};

} // namespace orrindel
