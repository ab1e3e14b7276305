#pragma once

#include "app/onboarding/views/OnboardingPageLayout.h"

#include <QPointer>

#include <QMessageBox>

namespace orrindel {

// The first page: what Orrindel does, and whether this is the user's first computer with it.
class WelcomePage : public OnboardingPageLayout {
    Q_OBJECT
  public:
    explicit WelcomePage(const OnboardingContext& context, QWidget* parent = nullptr);

    // The question before an additional computer pauses its changes, while it is up.
    QMessageBox* anotherComputerConfirmation() const { return confirmation_; }

  private:
    void chooseAnotherComputer();

    QPointer<QMessageBox> confirmation_;
};

} // namespace orrindel
