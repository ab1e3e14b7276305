#pragma once

#include "app/onboarding/views/OnboardingPageLayout.h"
#include "kit/PromptLineEdit.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orrindel {

class StatusLabel;
class StepStatusLine;

namespace kit {
class ElidedLabel;
}

// The first project of a first computer and its first secrets: a name for a new project (or
// `shared`), then importing a .env file or adding secrets one at a time.
class SecretsPage : public OnboardingPageLayout {
    Q_OBJECT
  public:
    explicit SecretsPage(const OnboardingContext& context, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    // Why the project couldn't be made, under the name; empty while none shows.
    QString failureText() const;
    kit::ElidedLabel* failureLabel() const;
    QPushButton* useSharedButton() const { return useShared_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* addButton() const { return add_; }
    QLabel* projectText() const { return projectText_; }
    StepStatusLine* statusLine() const { return status_; }

  protected:
    void refresh() override;

  private:
    bool paused() const;

    // Without a project.
    QWidget* naming_;
    kit::PromptLineEdit* name_;
    StatusLabel* failure_;
    QPushButton* useShared_;
    // With a project.
    QWidget* filling_;
    QLabel* projectText_;
    QPushButton* import_;
    QPushButton* add_;
    StepStatusLine* status_;
};

} // namespace orrindel
