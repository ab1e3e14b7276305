#pragma once

#include <QLabel>

namespace orrindel {

// The title line of a sheet or a page, in the headline font.
class SheetTitle : public QLabel {
    Q_OBJECT
  public:
    explicit SheetTitle(const QString& text, QWidget* parent = nullptr);
};

} // namespace orrindel
