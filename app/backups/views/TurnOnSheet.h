#pragma once

#include "app/backups/views/PasswordSheet.h"

#include <filesystem>
#include <functional>
#include <optional>

class QPushButton;

namespace orrindel {

class SheetMarker;
class StatusLabel;

namespace kit {
class ElidedLabel;
}

// "Turn On Backups": a new backup password typed twice and the backup folder. The controller
// checks the length and the match; the sheet only waits for both fields.
class TurnOnSheet : public PasswordSheet {
    Q_OBJECT
  public:
    TurnOnSheet(AppModel& model, BackupController& backups, TypedInputScope scope,
                std::function<void()> onTurnedOn, QWidget* parent = nullptr);
    // The Backups tab's sheet: reports typed input in the settings window; turning on does
    // nothing more.
    TurnOnSheet(AppModel& model, BackupController& backups, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return password_; }
    QLineEdit* againField() const { return again_; }
    QPushButton* changeFolderButton() const { return changeFolder_; }
    // The folder the backups will go to: the one chosen here, else the controller's.
    std::filesystem::path effectiveFolder() const;
    // The note for a computer whose store is empty; shown or not.
    bool showsAnotherComputerNote() const;

  protected:
    bool canConfirm() const override;
    void submit() override;
    void refreshContent() override;

  private:
    void chooseFolder();

    std::function<void()> onTurnedOn_;
    SheetMarker* typedInput_;
    QLineEdit* password_;
    QLineEdit* again_;
    kit::ElidedLabel* folderLabel_;
    QPushButton* changeFolder_;
    StatusLabel* anotherComputer_;
    std::optional<std::filesystem::path> folder_;
    bool turnedOn_ = false;
};

} // namespace orrindel
