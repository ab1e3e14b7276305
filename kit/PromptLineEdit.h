#pragma once

#include "kit/LineEdit.h"

namespace orrindel::kit {

// A line edit that shows a prompt while it is empty, drawn where a placeholder is. Qt offers a
// placeholder to a screen reader as the field's description; a prompt such as "NAME" is only a
// picture of what to type, so this one stays on the screen.
class PromptLineEdit : public LineEdit {
    Q_OBJECT
  public:
    explicit PromptLineEdit(QWidget* parent = nullptr);

    void setPrompt(const QString& prompt);
    QString prompt() const { return prompt_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QMargins iconMargins() const;

    QString prompt_;
};

} // namespace orrindel::kit
