#pragma once

#include "kit/CorvoButton.h"

namespace orrindel {

// "Add <rule> to .gitignore": what the button does, whatever the rule's length. A rule too long
// for the button's maximum width (its place's, set before the rule) is shortened in its middle, so
// the button still starts with "Add", ends with "to .gitignore" and shows both ends of the rule;
// the whole line is then in its tooltip, and always in the name a screen reader reads.
class GitignoreRuleButton : public kit::CorvoButton {
    Q_OBJECT
  public:
    explicit GitignoreRuleButton(QWidget* parent = nullptr);

    // The rule as it is written.
    void setRule(const QString& rule);
    // The whole line, as the button reads with room enough.
    QString fullText() const;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void shorten();

    QString rule_;
};

} // namespace orrindel
