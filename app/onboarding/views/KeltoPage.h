#pragma once

#include "app/onboarding/views/OnboardingPageLayout.h"

class QLabel;
class QPushButton;

namespace orrindel {

class CommandBox;
class StepStatusLine;

// Installing the `kelto` command link, with the line that puts ~/.local/bin on the PATH of the
// user's shell.
class KeltoPage : public OnboardingPageLayout {
    Q_OBJECT
  public:
    explicit KeltoPage(const OnboardingContext& context, QWidget* parent = nullptr);

    // The hint and the line for a login shell (by the last part of its path).
    struct ShellHint {
        QString hint;
        QString command;
    };
    static ShellHint shellHint(const std::optional<std::string>& loginShell);

    QPushButton* installButton() const { return install_; }
    StepStatusLine* statusLine() const { return status_; }
    CommandBox* commandBox() const { return command_; }

  protected:
    void refresh() override;

  private:
    void installCommand();

    QLabel* problem_;
    QLabel* hint_;
    CommandBox* command_;
    QPushButton* install_;
    StepStatusLine* status_;
};

} // namespace orrindel
