#pragma once

#include "app/model/AppModel.h"

#include <QWidget>

class QListView;

namespace orrindel {

namespace kit {
class SidebarFooterButton;
}

class SidebarListModel;

// The window's first column: projects with their counts, the tags in use and Recently
// Deleted; its selection is the model's sidebar selection. The footer holds "New Project".
class ProjectSidebar : public QWidget {
    Q_OBJECT
  public:
    explicit ProjectSidebar(AppModel& model, QWidget* parent = nullptr);

    QListView* list() const { return list_; }
    SidebarListModel* rows() const { return rows_; }
    kit::SidebarFooterButton* newProjectButton() const { return newProject_; }

    // The confirmation's texts for deleting a project: its title and its action.
    static QString deleteTitle(const QString& project);

  private:
    void showSelection();
    void choose(const QModelIndex& index);
    void updateFooter();

    AppModel& model_;
    SidebarListModel* rows_;
    QListView* list_;
    kit::SidebarFooterButton* newProject_;
    bool showing_ = false;
};

} // namespace orrindel
