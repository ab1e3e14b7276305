#pragma once

#include "app/backups/views/PasswordSheet.h"

#include <functional>

namespace orrindel {

// "Change Backup Password": the current password and a new one typed twice. The sheet checks
// the new password's length and match itself before it asks the controller.
class ChangePasswordSheet : public PasswordSheet {
    Q_OBJECT
  public:
    ChangePasswordSheet(AppModel& model, BackupController& backups, std::function<void()> onChanged,
                        QWidget* parent = nullptr);

    QLineEdit* currentField() const { return current_; }
    QLineEdit* newField() const { return new_; }
    QLineEdit* againField() const { return again_; }

  protected:
    bool canConfirm() const override;
    void submit() override;

  private:
    std::function<void()> onChanged_;
    QLineEdit* current_;
    QLineEdit* new_;
    QLineEdit* again_;
};

} // namespace orrindel
