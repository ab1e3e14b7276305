#pragma once

#include "kit/ChipLineLayout.h"

#include <QStringList>
#include <QWidget>

namespace orrindel::kit {

// Texts as chips on one line: as many of the first ones as fit the width, then "+N" for the rest.
// The line is one element for accessibility, read as "label: a, b, c".
class ChipLine : public QWidget {
    Q_OBJECT
  public:
    ChipLine(QStringList items, QString label, QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    // Where the chips and the count go at the current width.
    ChipLineLayout chipLayout() const;
    // How many chips show at the current width, and the count text after them (empty if none).
    int visibleCount() const { return chipLayout().shownCount(); }
    QString countText() const;
    // How many of the first items fit in `width`, with the count of the rest when some are left.
    int fittingCount(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QStringList items_;
};

} // namespace orrindel::kit
