#pragma once

#include "kit/CorvoSurface.h"

#include <string>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace orrindel {

// The names an export will write, one 28-point row each in a card; from nine names on the rows
// scroll in a card of fixed height.
class ExportKeyCard : public kit::CorvoCard {
    Q_OBJECT
  public:
    explicit ExportKeyCard(QWidget* parent = nullptr);

    void setNames(const std::vector<std::string>& names);
    const std::vector<std::string>& names() const { return names_; }
    bool scrolls() const;

    static constexpr int rowHeight = 28;
    // Clear on either side of a name.
    static constexpr int rowPadding = 12;
    static constexpr int scrollingHeight = 246;
    static constexpr int scrollsFrom = 9;

  private:
    std::vector<std::string> names_;
    QScrollArea* scroll_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
};

} // namespace orrindel
