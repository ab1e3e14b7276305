#pragma once

#include "app/onboarding/ChecklistAction.h"
#include "app/onboarding/OnboardingStep.h"
#include "kit/LaterOnce.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orrindel {

class AppModel;
class BackupController;

// "Get Started" at the top of the sidebar after setup: one row for each step still open, with
// the one action that moves it on, until nothing is left or the user hides it.
class GetStartedSection : public QWidget {
    Q_OBJECT
  public:
    GetStartedSection(AppModel& model, std::function<void()> openSettings,
                      QWidget* parent = nullptr);

    void setOpenSettings(std::function<void()> openSettings);

    // A row as shown.
    struct Row {
        OnboardingStep step;
        QWidget* row;
        QLabel* title;
        // A button, or the "Another file is there" text; null when the row offers nothing.
        QWidget* control;
    };
    const std::vector<Row>& rows() const { return rows_; }
    std::vector<QString> titles() const;
    QPushButton* hideButton() const { return hide_; }
    // The title of the control a row shows for an action; empty for none.
    static QString actionTitle(ChecklistAction action);

  private:
    void scheduleRefresh();
    void refresh();
    void rebuild(const std::vector<OnboardingStep>& steps);
    void updateRow(Row& row);
    void followBackups();

    AppModel& model_;
    std::function<void()> openSettings_;
    QPushButton* hide_;
    QVBoxLayout* rowsLayout_;
    std::vector<Row> rows_;
    // What the rows were built for: the steps and each one's action.
    std::vector<std::pair<OnboardingStep, std::optional<ChecklistAction>>> built_;
    bool sheetWasOpen_ = false;
    kit::LaterOnce refreshLater_{this, [this] { refresh(); }};
    QPointer<BackupController> backups_;
    QMetaObject::Connection backupsConnection_;
};

} // namespace orrindel
