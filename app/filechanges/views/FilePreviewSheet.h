#pragma once

#include "core/files/FileEditPlan.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace orrindel {

namespace kit {
class ElidedLabel;
}

// Shows one planned change of a user's file as a line diff before anything is written. It
// decides nothing: its confirm button and "Cancel" (also Escape) run the actions it was given,
// then close it. No other gesture closes it.
class FilePreviewSheet : public QDialog {
    Q_OBJECT
  public:
    FilePreviewSheet(const FileEditPlan& plan, const QString& confirmTitle,
                     std::function<void()> onConfirm, std::function<void()> onCancel,
                     QWidget* parent = nullptr);

    kit::ElidedLabel* titleLabel() const { return title_; }
    kit::ElidedLabel* actionLabel() const { return action_; }
    // The note that only invisible bytes differ; null when the plan does not need it.
    QLabel* invisibleNote() const { return invisible_; }
    QScrollArea* diffBox() const { return box_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The title's text for the plan's file: "Change ~/.zshrc?".
    static QString title(const FileEditPlan& plan);
    static QString actionText(const FileEditPlan& plan);

    void reject() override;
    // Closes the sheet without running either action, for a presenter whose item went away.
    void dismiss();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void confirm();
    void finish(int result);

    std::function<void()> onConfirm_;
    std::function<void()> onCancel_;
    kit::ElidedLabel* title_;
    kit::ElidedLabel* action_;
    QLabel* invisible_ = nullptr;
    QScrollArea* box_;
    QPushButton* cancel_;
    QPushButton* confirm_;
    bool finishing_ = false;
};

} // namespace orrindel
