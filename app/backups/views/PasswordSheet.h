#pragma once

#include "app/model/Result.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace orrindel {

class AppModel;
class BackupController;
class BusyIndicator;
class StatusLabel;

// Which window's set of sheets with typed input a sheet reports to, so that closing that
// window or quitting asks before the input is thrown away.
enum class TypedInputScope { mainWindow, settings };

// The frame of the backup password sheets: the title, a form of fields, the error line, and a
// row with the controller's progress, Cancel and the confirm button. While the controller runs
// any backup action the form and the buttons are disabled and its progress text shows. The
// password fields are emptied when the sheet goes away, however it was closed.
class PasswordSheet : public QDialog {
    Q_OBJECT
  public:
    static constexpr int width = 480;
    ~PasswordSheet() override;

    QPushButton* confirmButton() const { return confirm_; }
    // Null when the sheet shows no Cancel.
    QPushButton* cancelButton() const;
    // The error line's text; empty while none shows.
    QString errorText() const;
    // The busy text shown in the button row; empty while the controller is idle.
    QString busyText() const;
    QWidget* formWidget() const { return formBox_; }

  protected:
    PasswordSheet(AppModel& model, BackupController& backups, const QString& title,
                  const QString& confirmTitle, QWidget* parent);

    AppModel& model() const { return model_; }
    BackupController& backups() const { return backups_; }
    QFormLayout* form() const { return form_; }

    // The rule that enables the confirm button.
    virtual bool canConfirm() const = 0;
    // The confirm action; it runs when the enabled confirm button is pressed.
    virtual void submit() = 0;
    // Called on every change that can change what the sheet shows.
    virtual void refreshContent() {}

    // Fields and texts of the form, in order.
    QLineEdit* addPasswordField(const QString& label);
    QLabel* addText(const QString& text, bool caption = false);
    // A status line under the fields, full width.
    void addStatusLine(StatusLabel* line);

    void setError(std::optional<std::string> error);
    // The failure of the last action whose sentence the error line shows; null when it shows none
    // or another text.
    const std::exception_ptr& shownFailure() const { return shownFailure_; }
    void setConfirmTitle(const QString& title);
    void setShowsCancel(bool shows);
    void refresh();
    // Runs one controller action: clears the error, then on failure shows its sentence and on
    // success runs `succeeded`; nothing runs after the sheet has gone.
    void runAction(const std::function<void(Done<void>)>& start, std::function<void()> succeeded);

    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

  private:
    void clearPasswords();

    AppModel& model_;
    BackupController& backups_;
    QWidget* formBox_;
    QFormLayout* form_;
    QVBoxLayout* layout_;
    StatusLabel* error_;
    BusyIndicator* spinner_;
    QLabel* busy_;
    QWidget* buttons_;
    QPushButton* cancel_;
    QPushButton* confirm_;
    bool showsCancel_ = true;
    std::vector<QLineEdit*> passwords_;
    std::exception_ptr shownFailure_;
};

} // namespace orrindel
