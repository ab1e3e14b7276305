#pragma once

#include "app/common/StatusLabel.h"

namespace orrindel {

// The state of one setup step: done, still open, or held up by a problem.
class StepStatusLine : public StatusLabel {
    Q_OBJECT
  public:
    enum class Kind { done, open, problem };

    StepStatusLine(const QString& text, Kind kind, QWidget* parent = nullptr);

    void setLine(const QString& text, Kind kind);
    Kind kind() const { return kind_; }

    static QString symbolOf(Kind kind);

  private:
    QColor tintOf(const QWidget* widget) const;

    Kind kind_;
};

} // namespace orrindel
