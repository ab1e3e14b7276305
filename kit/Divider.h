#pragma once

#include <QFrame>

namespace orrindel::kit {

// A plain horizontal line between parts of a view, in the palette's mid tone. A screen reader
// meets it as a separator, not as an unnamed frame.
class Divider : public QFrame {
    Q_OBJECT
  public:
    explicit Divider(QWidget* parent = nullptr);
};

} // namespace orrindel::kit
