#pragma once

#include "app/common/HeldFocus.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

class QPushButton;

namespace orrindel {

class AppModel;
class BackupController;
class BusyIndicator;
class SettingsForm;
class SettingsSection;
class StatusLabel;

namespace kit {
class CorvoRow;
}

// The sheets the Backups tab can show, one at a time.
enum class BackupSheet { turnOn, changePassword, verify, restore };

// The Backups tab of the settings window: whether backups are on, when this computer last made
// one, what the folder holds and what went wrong, and every backup action a user starts by hand.
// It does no backup work itself: each action calls the controller or opens a sheet. It keeps
// only which sheet is open and its one alert.
class BackupSettingsView : public QWidget {
    Q_OBJECT
  public:
    BackupSettingsView(AppModel& model, BackupController& backups, QWidget* parent = nullptr);

    // As high as the wrapped texts need at the tab's width.
    QSize sizeHint() const override;

    std::optional<BackupSheet> sheet() const;
    QDialog* sheetDialog() const { return sheet_; }
    QMessageBox* alertBox() const { return alert_; }

    QWidget* offForm() const;
    QWidget* onForm() const;
    QWidget* readingForm() const;
    QPushButton* turnOnButton() const { return turnOn_; }
    QPushButton* backUpNowButton() const { return backUpNow_; }
    QPushButton* showFolderButton() const { return showFolder_; }
    QPushButton* changeFolderButton() const { return changeFolder_; }
    QPushButton* verifyButton() const { return verify_; }
    QPushButton* changePasswordButton() const { return changePassword_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* restoreButton() const { return restore_; }
    kit::CorvoRow* lastBackupRow() const { return lastBackup_; }
    kit::CorvoRow* folderRow() const { return folder_; }
    QString lastBackupText() const;
    QString countText() const;
    bool showsProgress() const;
    // The texts of the status lines shown now, in order.
    QStringList statusLines() const;

    // Opens a sheet (nothing when one is open already).
    void present(BackupSheet sheet);
    void backUpNow();
    void changeFolder();
    void exportBackup();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildOff();
    void buildOn();
    void buildReading();
    void refresh();
    void showAlert(const QString& title, const QString& message);
    void fitHeight();

    AppModel& model_;
    BackupController& backups_;
    SettingsForm* off_;
    SettingsForm* on_;
    // While the keyring has yet to answer whether backups are on.
    SettingsForm* reading_;
    QPushButton* turnOn_ = nullptr;
    kit::CorvoRow* lastBackup_ = nullptr;
    BusyIndicator* spinner_ = nullptr;
    QLabel* lastDate_ = nullptr;
    QPushButton* backUpNow_ = nullptr;
    QLabel* count_ = nullptr;
    StatusLabel* keyNotice_ = nullptr;
    StatusLabel* lastError_ = nullptr;
    kit::CorvoRow* folder_ = nullptr;
    QPushButton* showFolder_ = nullptr;
    QPushButton* changeFolder_ = nullptr;
    SettingsSection* passwords_ = nullptr;
    QPushButton* verify_ = nullptr;
    QPushButton* changePassword_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* restore_ = nullptr;
    // What a backup action turns off while it runs keeps the keyboard until it is on again.
    HeldFocus busyControls_;
    QPointer<QDialog> sheet_;
    std::optional<BackupSheet> sheetKind_;
    QPointer<QMessageBox> alert_;
    bool fitScheduled_ = false;
};

} // namespace orrindel
