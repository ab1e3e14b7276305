#pragma once

#include "app/onboarding/views/OnboardingPageLayout.h"

class QGridLayout;

namespace orrindel {

class CommandBox;

// The summary at the end of setup: each step's state, and a first command to try.
class DonePage : public OnboardingPageLayout {
    Q_OBJECT
  public:
    explicit DonePage(const OnboardingContext& context, QWidget* parent = nullptr);

    // Each row as shown: the step's title and its state's text.
    std::vector<std::pair<QString, QString>> rows() const;
    CommandBox* commandBox() const { return command_; }

  protected:
    void refresh() override;

  private:
    QWidget* grid_;
    QGridLayout* gridLayout_;
    QString shownSignature_;
    std::vector<std::pair<QString, QString>> rows_;
    CommandBox* command_;
};

} // namespace orrindel
