#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace orrindel {

class OnboardingModel;

// The row of buttons at the bottom of a setup page: Back, Skip This Step, and the page's own
// secondary and primary actions. The primary button answers Return.
class OnboardingFooter : public QWidget {
    Q_OBJECT
  public:
    struct Action {
        QString title;
        std::function<void()> action;
    };
    struct Config {
        bool showsBack = false;
        bool showsSkipStep = false;
        std::optional<Action> secondary;
        std::optional<Action> primary;
        bool primaryDisabled = false;
        // Shown as the primary button's help while it is disabled.
        std::optional<QString> primaryHelp;
        bool focusesPrimary = false;
    };

    explicit OnboardingFooter(OnboardingModel& setup, QWidget* parent = nullptr);

    void set(Config config);
    const Config& config() const { return config_; }

    QPushButton* backButton() const { return back_; }
    QPushButton* skipStepButton() const { return skipStep_; }
    QPushButton* secondaryButton() const { return secondary_; }
    QPushButton* primaryButton() const { return primary_; }
    // What Return does: the primary button when it is there and enabled.
    bool activatePrimary();

  private:
    OnboardingModel& setup_;
    Config config_;
    QPushButton* back_;
    QPushButton* skipStep_;
    QPushButton* secondary_;
    QPushButton* primary_;
};

} // namespace orrindel
