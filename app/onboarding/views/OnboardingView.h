#pragma once

#include "app/onboarding/OnboardingPage.h"
#include "app/onboarding/views/OnboardingContext.h"
#include "app/onboarding/views/OnboardingPageLayout.h"

#include <QPointer>
#include <QWidget>

namespace orrindel {

// The whole content of the setup window: the page the model is on, over the kit's wash. It
// looks at the command link and the agents' files again when it comes up and whenever a sheet
// over the window has closed.
class OnboardingView : public QWidget {
    Q_OBJECT
  public:
    explicit OnboardingView(OnboardingContext context, QWidget* parent = nullptr);

    OnboardingPageLayout* page() const { return page_; }
    OnboardingPage shownPage() const { return shown_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showPage();
    OnboardingPageLayout* makePage(OnboardingPage page);

    OnboardingContext context_;
    QPointer<OnboardingPageLayout> page_;
    OnboardingPage shown_ = OnboardingPage::welcome;
    bool sheetWasOpen_ = false;
};

} // namespace orrindel
