#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace orrindel {

class StatusLabel;

// A sheet with one name field for creating or renaming a project. The handler does the work and
// returns nothing when done (the sheet closes) or the message the sheet shows while it stays
// open. The sheet checks nothing itself.
class NameSheet : public QDialog {
    Q_OBJECT
  public:
    using Submit = std::function<std::optional<QString>(const QString& text)>;

    NameSheet(const QString& title, const QString& action, const QString& text, Submit onSubmit,
              QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* actionButton() const { return action_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The message of the last submit, empty when none is shown.
    QString failure() const;

    void submit();

  private:
    Submit onSubmit_;
    QLineEdit* field_;
    StatusLabel* failure_;
    QPushButton* cancel_;
    QPushButton* action_;
};

} // namespace orrindel
