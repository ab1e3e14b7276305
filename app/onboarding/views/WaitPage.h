#pragma once

#include "app/onboarding/views/OnboardingPageLayout.h"

class QLabel;
class QPushButton;

namespace orrindel {

class AppModel;
class ArrivalList;
class CheckNowButton;
class EverythingsHereButton;
class StepStatusLine;

// An additional computer waiting for its secrets, which come here in a backup of the other
// computer: what has arrived so far, restoring a backup, and the controls that end the wait.
class WaitPage : public OnboardingPageLayout {
    Q_OBJECT
  public:
    explicit WaitPage(const OnboardingContext& context, QWidget* parent = nullptr);

    QLabel* summaryHeadline() const { return headline_; }
    QLabel* keyLine() const { return key_; }
    ArrivalList* arrivalList() const { return list_; }
    QPushButton* restoreButton() const { return restore_; }
    CheckNowButton* checkNowButton() const { return checkNow_; }
    EverythingsHereButton* everythingsHereButton() const { return everythingsHere_; }
    StepStatusLine* doneLine() const { return done_; }

  protected:
    void refresh() override;

  private:
    QWidget* waiting_;
    QLabel* headline_;
    QLabel* key_;
    ArrivalList* list_;
    QPushButton* restore_;
    CheckNowButton* checkNow_;
    EverythingsHereButton* everythingsHere_;
    StepStatusLine* done_;
};

// Opens the "Restore from Backup" sheet over the window, marked as one of the model's sheets;
// nothing without a backup controller.
void openBackupRestoreSheet(AppModel& model, QWidget* window);

} // namespace orrindel
