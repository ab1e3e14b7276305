#pragma once

#include "app/model/ChangeSignal.h"

#include <QObject>
#include <QUuid>

#include <set>
#include <string>

namespace orrindel {

class SheetsHost;

// Which sheets are up and which of them hold typed input: New Project, Add Secret, turning
// backups on and confirming the backup password, and the sheets the views mark as over the
// detail pane or as holding typed input. Lives on the main thread; each member has its own change
// signal, emitted when an assignment changed it, followed by `changed`.
class SheetsModel : public QObject {
    Q_OBJECT

  public:
    // The host must outlive the model.
    explicit SheetsModel(SheetsHost& host, QObject* parent = nullptr);
    ~SheetsModel() override;

    // Opening is refused (the flag falls back) while the host's gate is closed.
    bool showingNewProject() const { return showingNewProject_; }
    void setShowingNewProject(bool value);
    // Opening is refused while the host's gate is closed; otherwise the new secret's project
    // starts as the host's default.
    bool showingAddSecret() const { return showingAddSecret_; }
    void setShowingAddSecret(bool value);
    bool showingTurnOnBackups() const { return showingTurnOnBackups_; }
    void setShowingTurnOnBackups(bool value) {
        assignAndNotify(*this, showingTurnOnBackups_, value,
                        &SheetsModel::showingTurnOnBackupsChanged);
    }
    bool showingConfirmBackupPassword() const { return showingConfirmBackupPassword_; }
    void setShowingConfirmBackupPassword(bool value) {
        assignAndNotify(*this, showingConfirmBackupPassword_, value,
                        &SheetsModel::showingConfirmBackupPasswordChanged);
    }
    // The project the Add Secret sheet opens with.
    const std::string& addSecretProject() const { return addSecretProject_; }
    void setAddSecretProject(std::string value) {
        assignAndNotify(*this, addSecretProject_, std::move(value),
                        &SheetsModel::addSecretProjectChanged);
    }
    // Sheets of the main window holding typed input.
    const std::set<QUuid>& typedInputSheets() const { return typedInputSheets_; }
    void setTypedInputSheets(std::set<QUuid> value) {
        assignAndNotify(*this, typedInputSheets_, std::move(value),
                        &SheetsModel::typedInputSheetsChanged);
    }
    // Sheets of the settings window holding typed input.
    const std::set<QUuid>& settingsTypedInputSheets() const { return settingsTypedInputSheets_; }
    void setSettingsTypedInputSheets(std::set<QUuid> value) {
        assignAndNotify(*this, settingsTypedInputSheets_, std::move(value),
                        &SheetsModel::settingsTypedInputSheetsChanged);
    }
    // Sheets up over the detail pane.
    const std::set<QUuid>& sheetsOverDetail() const { return sheetsOverDetail_; }
    void setSheetsOverDetail(std::set<QUuid> value) {
        assignAndNotify(*this, sheetsOverDetail_, std::move(value),
                        &SheetsModel::sheetsOverDetailChanged);
    }

    // One of the four sheets, or a sheet over the detail pane, is up.
    bool hasSheetUp() const;
    // A sheet of either window holds typed input.
    bool hasTypedInput() const {
        return !typedInputSheets_.empty() || !settingsTypedInputSheets_.empty();
    }

  signals:
    void showingNewProjectChanged();
    void showingAddSecretChanged();
    void showingTurnOnBackupsChanged();
    void showingConfirmBackupPasswordChanged();
    void addSecretProjectChanged();
    void typedInputSheetsChanged();
    void settingsTypedInputSheetsChanged();
    void sheetsOverDetailChanged();
    void changed();

  private:
    SheetsHost& host_;
    bool showingNewProject_ = false;
    bool showingAddSecret_ = false;
    bool showingTurnOnBackups_ = false;
    bool showingConfirmBackupPassword_ = false;
    std::string addSecretProject_{"shared"};
    std::set<QUuid> typedInputSheets_;
    std::set<QUuid> settingsTypedInputSheets_;
    std::set<QUuid> sheetsOverDetail_;
};

} // namespace orrindel
