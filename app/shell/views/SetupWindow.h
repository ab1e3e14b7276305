#pragma once

#include <QWidget>

#include <functional>

namespace orrindel {

class AppModel;

// The setup window's content, 640 by 600: the backup warning bar above the guided setup's
// pages. Both are made by their own parts of the application.
class SetupWindow : public QWidget {
    Q_OBJECT

  public:
    using Part = std::function<QWidget*(QWidget* parent)>;

    static constexpr int contentWidth = 640;
    static constexpr int contentHeight = 600;

    // Empty parts show nothing yet.
    SetupWindow(AppModel& model, const Part& warningBar, const Part& onboarding,
                QWidget* parent = nullptr);

    QWidget* warningBar() const { return warningBar_; }
    QWidget* onboarding() const { return onboarding_; }

  private:
    QWidget* warningBar_ = nullptr;
    QWidget* onboarding_;
};

} // namespace orrindel
