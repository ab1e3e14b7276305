#pragma once

#include "app/backups/views/PasswordSheet.h"

#include <functional>

namespace orrindel {

class SheetMarker;

// "Enter Backup Password": the password of backups that another computer turned on, typed
// once on this one.
class ConfirmPasswordSheet : public PasswordSheet {
    Q_OBJECT
  public:
    ConfirmPasswordSheet(AppModel& model, BackupController& backups,
                         std::function<void()> onConfirmed, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return password_; }

  protected:
    bool canConfirm() const override;
    void submit() override;
    void refreshContent() override;

  private:
    std::function<void()> onConfirmed_;
    SheetMarker* typedInput_;
    QLineEdit* password_;
    bool confirmed_ = false;
};

} // namespace orrindel
