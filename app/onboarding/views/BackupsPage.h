#pragma once

#include "app/onboarding/OnboardingProgress.h"
#include "app/onboarding/views/OnboardingPageLayout.h"

#include <filesystem>
#include <vector>

class QVBoxLayout;

namespace orrindel {

namespace kit {
class ElidedLabel;
}

// Turning on the encrypted backups (first computer), or entering the backup password of the
// other computer (additional computer), with the problems that stand in the way.
class BackupsPage : public OnboardingPageLayout {
    Q_OBJECT
  public:
    explicit BackupsPage(const OnboardingContext& context, QWidget* parent = nullptr);

    // One line under the explanation: a text, a step status, or a problem with "Open Settings".
    struct Line {
        enum class Type { text, secondaryText, open, done, problem };
        Type type;
        QString text;
        bool operator==(const Line&) const = default;
    };
    // The lines for a state of setup.
    static std::vector<Line> lines(const OnboardingProgress& progress);
    const std::vector<Line>& shownLines() const { return shown_; }
    // What backups do and the folder they go to.
    kit::ElidedLabel* explanationLabel() const { return explanation_; }

  protected:
    void refresh() override;

  private:
    std::filesystem::path backupFolder() const;
    void turnOnBackups();
    void enterBackupPassword();
    void showLines(std::vector<Line> lines);

    kit::ElidedLabel* explanation_;
    QWidget* linesArea_;
    QVBoxLayout* linesLayout_;
    std::vector<Line> shown_;
    bool linesBuilt_ = false;
};

} // namespace orrindel
