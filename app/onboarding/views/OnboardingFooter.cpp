/*
 * Lays out the four footer buttons once and redraws them from the Config a page hands to set().
 * Back and Skip This Step go straight to the setup model, while the other two run the action held
 * in the stored Config at the moment of the click. Each call of set() replaces the whole Config,
 * so a page has to pass everything it wants shown, not just what changed.
 */
#include "app/onboarding/views/OnboardingFooter.h"

#include "app/onboarding/OnboardingModel.h"
#include "kit/CorvoButtonStyle.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orrindel {

namespace {
using Role = kit::CorvoButtonStyle::Role;

QPushButton* largeButton(const QString& title, Role role) {
    auto* button = kit::CorvoButtonStyle::make(title, role);
    button->setMinimumHeight(30);
    button->setAutoDefault(false);
    return button;
}
} // namespace

OnboardingFooter::OnboardingFooter(OnboardingModel& setup, QWidget* parent)
    : QWidget(parent), setup_(setup), back_(largeButton(QStringLiteral("Back"), Role::secondary)),
      skipStep_(largeButton(QStringLiteral("Skip This Step"), Role::secondary)),
      secondary_(largeButton(QString(), Role::secondary)),
      primary_(largeButton(QString(), Role::primary)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(back_);
    row->addStretch(1);
    row->addWidget(skipStep_);
    row->addWidget(secondary_);
    row->addWidget(primary_);
    connect(back_, &QPushButton::clicked, this, [this] { setup_.previousOnboardingPage(); });
    connect(skipStep_, &QPushButton::clicked, this, [this] { setup_.nextOnboardingPage(); });
    connect(secondary_, &QPushButton::clicked, this, [this] {
        // Looked up at click time, so set() can swap actions without touching the connections. An
        // empty function is allowed and does nothing.
        if (config_.secondary && config_.secondary->action)
            config_.secondary->action();
    });
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (config_.primary && config_.primary->action)
            config_.primary->action();
    });
    set({});
}

void OnboardingFooter::set(Config config) {
    config_ = std::move(config);
    back_->setVisible(config_.showsBack);
    skipStep_->setVisible(config_.showsSkipStep);
    secondary_->setVisible(bool(config_.secondary));
    if (config_.secondary)
        secondary_->setText(config_.secondary->title);
    primary_->setVisible(bool(config_.primary));
    if (config_.primary)
        primary_->setText(config_.primary->title);
    primary_->setEnabled(!config_.primaryDisabled);
    // Cleared as soon as the button is enabled or has no help, so an old explanation does not
    // linger.
    primary_->setToolTip(config_.primaryDisabled && config_.primaryHelp ? *config_.primaryHelp
                                                                        : QString());
}

bool OnboardingFooter::activatePrimary() {
    // Going through click() gives Return the same path as the mouse. True means the button was
    // clicked, even if its action is empty.
    if (!config_.primary || !primary_->isEnabled())
        return false;
    primary_->click();
    return true;
}

} // namespace orrindel
