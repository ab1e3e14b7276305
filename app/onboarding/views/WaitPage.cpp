#include "app/onboarding/views/WaitPage.h"

#include "app/model/AppModel.h"

namespace orrindel {

WaitPage::WaitPage(const OnboardingContext& context, QWidget* parent)
    : OnboardingPageLayout(context, QStringLiteral("Wait for Your Secrets"), false, parent) {
    footer()->set({
        .showsBack = true,
        .showsSkipStep = true,
        .primary = OnboardingFooter::Action{QStringLiteral("Continue"),
                                            [this] { model().nextOnboardingPage(); }},
        .focusesPrimary = true,
    });
    finishBuilding();
}

} // namespace orrindel
