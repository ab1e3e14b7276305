#pragma once

#include "app/application/AppModel.h"
#include "app/main/NameSheet.h"
#include "kit/PromptLineEdit.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QSplitter;
class QStackedWidget;

namespace orrindel {

class BackupWarningBar;
class OpenBackupSettingsButton;
class DetailColumn;
class GetStartedSection;
class ProjectSidebar;
class RecentlyDeletedView;
class SecretList;
class SyncWaitBar;
class UndoBanner;
class WindowUndo;

// The main window's content: the search field and the bars above three columns (sidebar,
// secret list, detail), and the New Project sheet.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    // Makes the detail pane of one secret; empty: the secret editor's pane.
    using DetailFactory = std::function<QWidget*(const SecretSummary&)>;

    explicit MainWindow(AppModel& model, DetailFactory detail = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    ProjectSidebar* sidebar() const { return sidebar_; }
    SecretList* secretList() const { return list_; }
    DetailColumn* detail() const { return detail_; }
    QLineEdit* searchField() const { return search_; }
    // The bar shown while this computer waits for its secrets (made when first needed).
    QWidget* syncBar();
    BackupWarningBar* backupBar() const { return backupBar_; }
    GetStartedSection* getStarted() const { return getStarted_; }
    // How "Open Settings" opens the settings window (or brings it to the front).
    void setOpenSettings(std::function<void()> openSettings);
    // The New Project sheet while it is up.
    NameSheet* newProjectSheet() const { return newProject_; }
    // The bar that offers the last deletion back, and the window's undo stack that keeps it.
    UndoBanner* undoBanner() const { return undoBanner_; }
    // The list column's Recently Deleted view while it is chosen, else null.
    RecentlyDeletedView* recentlyDeleted() const;
    // Called with each Recently Deleted view as it is made (it is made afresh when chosen).
    void setRecentlyDeletedMade(std::function<void(RecentlyDeletedView*)> made);
    WindowUndo* undo() const { return undo_; }

  protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void orderTabStops();
    // Opens or closes the New Project sheet; `had` the keyboard when it was asked for. It waits
    // for the window to be on the screen unless the caller has found it is.
    void followNewProject(QWidget* had = nullptr, bool onScreen = false);
    void connectHooks();
    void followRecentlyDeleted();
    void focusListColumn();
    void updateSymbols();
    void updateBars();
    SyncWaitBar* madeSyncBar();

    AppModel& model_;
    kit::PromptLineEdit* search_;
    QAction* searchIcon_ = nullptr;
    SyncWaitBar* syncBar_ = nullptr;
    GetStartedSection* getStarted_ = nullptr;
    OpenBackupSettingsButton* backupButton_;
    BackupWarningBar* backupBar_;
    ProjectSidebar* sidebar_;
    SecretList* list_;
    DetailColumn* detail_;
    QPointer<NameSheet> newProject_;
    QStackedWidget* middle_ = nullptr;
    QPointer<RecentlyDeletedView> recentlyDeleted_;
    std::function<void(RecentlyDeletedView*)> recentlyDeletedMade_;
    UndoBanner* undoBanner_ = nullptr;
    WindowUndo* undo_ = nullptr;
};

} // namespace orrindel
