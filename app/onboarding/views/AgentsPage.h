#pragma once

#include "app/onboarding/OnboardingProgress.h"
#include "app/onboarding/views/OnboardingPageLayout.h"

#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace orrindel {

class StepStatusLine;

// Telling the AI agents found under the home folder how to use `kelto`, or copying the setup
// prompt for any other agent.
class AgentsPage : public OnboardingPageLayout {
    Q_OBJECT
  public:
    explicit AgentsPage(const OnboardingContext& context, QWidget* parent = nullptr);

    QWidget* agentGrid() const { return grid_; }
    QLabel* noAgentsText() const { return noAgents_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* copyButton() const { return copy_; }
    StepStatusLine* statusLine() const { return status_; }

  protected:
    void refresh() override;

  private:
    void copyPrompt();
    void addToAgents();
    void fillGrid(const std::vector<OnboardingAgent>& agents);

    QWidget* grid_;
    QGridLayout* gridLayout_;
    std::optional<std::vector<OnboardingAgent>> shownAgents_;
    QLabel* noAgents_;
    QWidget* buttons_;
    QPushButton* add_;
    QPushButton* copy_;
    StepStatusLine* status_;
};

} // namespace orrindel
