#include "app/model/AppModel.h"

namespace orrindel {

// The onboarding keys read at construction, before "setupKind" and "awaitingSync".
void AppModel::readStoredOnboarding() {
    if (auto state = defaults_->text(QStringLiteral("onboardingState")))
        onboardingState_ = onboardingStateFromRaw(state->toStdString());
}

// After every load the onboarding state decides whether the guided setup is needed.
void AppModel::decideOnboarding(bool) {}

void AppModel::setOnboardingState(std::optional<OnboardingState> value) {
    assign(Field::onboardingState, onboardingState_, value);
    defaults_->setOptionalText(QStringLiteral("onboardingState"),
                               value ? std::optional<QString>(QString::fromUtf8(
                                           rawValue(*value).data(), rawValue(*value).size()))
                                     : std::nullopt);
}

void AppModel::setOnboardingAskedAgain(bool value) {
    assign(Field::onboardingAskedAgain, onboardingAskedAgain_, value);
    defaults_->setBoolean(QStringLiteral("onboardingAskedAgain"), value);
}

void AppModel::nextOnboardingPage() {
    if (auto next = nextPage(setupKind_, onboardingPage_))
        setOnboardingPage(*next);
}

} // namespace orrindel
