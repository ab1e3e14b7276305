#pragma once

#include <map>
#include <string>

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace orrindel {

class RestoreChecklist;

class AppModel;
class BackupController;
class BackupRestoreSession;
class BusyIndicator;
class StatusLabel;

namespace kit {
class ElidedLabel;
}

// "Restore from Backup": choose a backup file and type its password, look at the backup next to
// what is here and tick what to restore, then read what the restore did. The session holds the
// state and the rules; the sheet draws it and resets it when it goes away.
class BackupRestoreSheet : public QDialog {
    Q_OBJECT
  public:
    BackupRestoreSheet(AppModel& model, BackupController& backups, QWidget* parent = nullptr);
    ~BackupRestoreSheet() override;

    BackupRestoreSession& session() const { return *session_; }
    QPushButton* chooseButton() const { return choose_; }
    QLineEdit* passwordField() const { return password_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* restoreButton() const { return restore_; }
    QPushButton* doneButton() const { return done_; }
    RestoreChecklist* comparisonList() const { return comparison_; }
    QTreeWidget* outcomeList() const { return outcome_; }
    QString fileText() const;
    // The error line's text; empty while none shows.
    QString errorText() const;
    bool showsProgress() const;
    // The lines of a list, sections and their rows in order, indented rows prefixed with "  ".
    static QStringList lines(const QTreeWidget* list);

  protected:
    void done(int result) override;

  private:
    QWidget* makeForm();
    void refresh();
    void fillComparison();
    void fillOutcome();
    void syncChecks();
    void chooseFile();
    void followFocus(int step, bool stepChanged, bool busy);
    void focusStep(int step);

    AppModel& model_;
    BackupController& backups_;
    BackupRestoreSession* session_;
    QWidget* form_ = nullptr;
    kit::ElidedLabel* file_;
    QPushButton* choose_;
    QLineEdit* password_;
    RestoreChecklist* comparison_;
    // The check box of each item that can be chosen, by the item's id.
    std::map<std::string, QCheckBox*> checks_;
    QTreeWidget* outcome_;
    StatusLabel* error_;
    BusyIndicator* spinner_;
    QPushButton* cancel_;
    QPushButton* open_;
    QPushButton* restore_;
    QPushButton* done_;
    bool comparisonShown_ = false;
    bool outcomeShown_ = false;
    bool syncing_ = false;
    int step_ = -1;
    // An Open started here: when it fails, the password is handed back selected.
    bool opening_ = false;
    // The control that had the focus when the controller's work disabled it.
    QPointer<QWidget> parkedFrom_;
};

} // namespace orrindel
