#pragma once

#include "app/backups/views/PasswordSheet.h"

namespace orrindel {

class StatusLabel;

// "Verify Backup": opens the newest backup with a typed password. On success it stays open,
// shows that the backup opens and offers only "Done".
class VerifySheet : public PasswordSheet {
    Q_OBJECT
  public:
    VerifySheet(AppModel& model, BackupController& backups, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return password_; }
    bool isVerified() const { return verified_; }

  protected:
    bool canConfirm() const override;
    void submit() override;
    void refreshContent() override;

  private:
    QLineEdit* password_;
    StatusLabel* success_;
    bool verified_ = false;
};

} // namespace orrindel
