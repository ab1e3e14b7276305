#pragma once

#include "app/backups/Password.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orrindel {

// Asks the device owner for their account password before a value is revealed or copied,
// showing what is about to happen ("Orrindel is trying to copy API_KEY."). The dialog only
// collects the password; whoever opened it checks it and tells the dialog the outcome.
class AuthenticationDialog : public QDialog {
    Q_OBJECT

  public:
    AuthenticationDialog(const std::string& reason, const std::string& user,
                         QWidget* parent = nullptr);

    // While a typed password is checked, the dialog takes no input and keeps its focus.
    void showChecking();
    // The password was wrong: the dialog asks again.
    void showRefused();
    // The check could not be made; the owner may try again or cancel.
    void showFailure(const std::string& detail);

    QLineEdit* passwordField() const { return password_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString problem() const;

  signals:
    // The typed password, taken out of the field, which is cleared.
    void submitted(SharedPassword password);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // The icon and the problem's colour follow light and dark.
    void applyAppearance();
    void submit();
    void setBusy(bool busy);
    void showProblem(const QString& text);

    QLabel* icon_ = nullptr;
    QLabel* problem_ = nullptr;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool busy_ = false;
};

} // namespace orrindel
