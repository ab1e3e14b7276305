#pragma once

#include "app/backups/BackupController.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace orrindel {

// A one-line warning across the top of the main window while backups are on and something is
// wrong with them, with a button at its end ("Open Settings"). Without a warning it takes no
// space at all.
class BackupWarningBar : public QWidget {
    Q_OBJECT
  public:
    // `action` goes at the bar's end; the bar takes it over.
    explicit BackupWarningBar(QWidget* action, QWidget* parent = nullptr);

    // Shows the controller's warning from now on; none hides the bar.
    void follow(BackupController* controller);

    QLabel* messageLabel() const { return message_; }
    QWidget* action() const { return action_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();

    QLabel* message_;
    QWidget* action_;
    QPointer<BackupController> controller_;
    QMetaObject::Connection connection_;
};

} // namespace orrindel
