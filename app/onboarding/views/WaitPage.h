#pragma once

#include "app/onboarding/views/OnboardingPageLayout.h"

namespace orrindel {

// An additional computer waiting for its secrets: what has arrived so far, and the controls
// that end the wait.
class WaitPage : public OnboardingPageLayout {
    Q_OBJECT
  public:
    explicit WaitPage(const OnboardingContext& context, QWidget* parent = nullptr);
};

} // namespace orrindel
