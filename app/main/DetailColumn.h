#pragma once

#include "app/model/AppModel.h"

#include <QWidget>

#include <functional>

class QStackedWidget;

namespace orrindel {

// The window's third column: the selected secret's pane, or a placeholder that says why there
// is none ("No Secret Selected", "<n> Secrets Selected", Recently Deleted's hint).
class DetailColumn : public QWidget {
    Q_OBJECT
  public:
    using Factory = std::function<QWidget*(const SecretSummary&)>;

    DetailColumn(AppModel& model, Factory factory, QWidget* parent = nullptr);

    // The placeholder's title, empty while a secret or nothing is shown.
    QString placeholderTitle() const { return placeholder_; }
    // The pane of the shown secret, or null.
    QWidget* pane() const { return pane_; }

  private:
    void refresh();

    AppModel& model_;
    Factory factory_;
    QStackedWidget* stack_;
    QWidget* pane_ = nullptr;
    QWidget* shown_ = nullptr;
    QString placeholder_;
    std::string paneID_;
};

} // namespace orrindel
