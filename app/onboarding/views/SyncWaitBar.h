#pragma once

#include "kit/LaterOnce.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orrindel {

class AppModel;
class ArrivalList;
class BackupController;
class CheckNowButton;
class EverythingsHereButton;

// Across the top of the main window while this computer waits for its secrets: what has
// arrived so far, the list of it on request, and the controls that end the wait. Its buttons
// never take the keyboard focus. It starts collapsed each time it is shown.
class SyncWaitBar : public QWidget {
    Q_OBJECT
  public:
    explicit SyncWaitBar(AppModel& model, QWidget* parent = nullptr);

    QLabel* headline() const { return headline_; }
    QLabel* keyLine() const { return key_; }
    QPushButton* showButton() const { return show_; }
    CheckNowButton* checkNowButton() const { return checkNow_; }
    EverythingsHereButton* everythingsHereButton() const { return everythingsHere_; }
    ArrivalList* arrivalList() const { return list_; }
    bool expanded() const { return expanded_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void scheduleUpdate();
    void refresh();
    void setExpanded(bool expanded);
    void followBackups();

    AppModel& model_;
    QLabel* headline_;
    QLabel* key_;
    QPushButton* show_;
    CheckNowButton* checkNow_;
    EverythingsHereButton* everythingsHere_;
    ArrivalList* list_;
    bool expanded_ = false;
    kit::LaterOnce updateLater_{this, [this] { refresh(); }};
    QPointer<BackupController> backups_;
    QMetaObject::Connection backupsConnection_;
};

} // namespace orrindel
