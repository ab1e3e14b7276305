#pragma once

#include "kit/ElidedLabel.h"

namespace orrindel {

// A caption in the danger text colour for error lines under fields; it wraps instead of widening
// its row (a name too long for a line is shortened) and takes no space while empty.
class DangerLabel : public kit::ElidedLabel {
    Q_OBJECT
  public:
    explicit DangerLabel(QWidget* parent = nullptr);

    // Shows the text, or hides the line when it is empty.
    void show(const QString& text);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void recolor();
};

} // namespace orrindel
