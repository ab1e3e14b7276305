#pragma once

#include "app/main/NameSheet.h"
#include "app/model/AppModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QSplitter;
class QStackedWidget;

namespace orrindel {

class DetailColumn;
class ProjectSidebar;
class SecretList;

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
    QWidget* syncBar() const { return syncBar_; }
    // The New Project sheet while it is up.
    NameSheet* newProjectSheet() const { return newProject_; }

  private:
    void followNewProject();
    void updateBars();

    AppModel& model_;
    QLineEdit* search_;
    QWidget* syncBar_;
    ProjectSidebar* sidebar_;
    SecretList* list_;
    DetailColumn* detail_;
    QPointer<NameSheet> newProject_;
};

} // namespace orrindel
