#pragma once

#include "app/application/AppModel.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QListView;
class QMenu;

namespace orrindel {

namespace kit {
class SidebarFooterButton;
}

class NameSheet;
class SidebarListModel;

// The window's first column: projects with their counts, the tags in use and Recently
// Deleted; its selection is the model's sidebar selection. The footer holds "New Project".
class ProjectSidebar : public QWidget {
    Q_OBJECT
  public:
    explicit ProjectSidebar(AppModel& model, QWidget* parent = nullptr);
    ~ProjectSidebar() override;

    QListView* list() const { return list_; }
    SidebarListModel* rows() const { return rows_; }
    kit::SidebarFooterButton* newProjectButton() const { return newProject_; }

    // The confirmation's texts for deleting a project: its title and its action.
    static QString deleteTitle(const QString& project);

    // Adds a project's export items to the top of its context menu.
    using ExportItems = std::function<void(QMenu& menu, const std::string& project)>;
    void setExportItems(ExportItems items) { exportItems_ = std::move(items); }
    // Deletes a project once the user has confirmed it.
    using DeleteProject = std::function<void(const std::string& project)>;
    void setDeleteProject(DeleteProject remove) { deleteProject_ = std::move(remove); }

    // The context menu of a row, owned by the list of rows (whose accessible node holds it while
    // it is open); null for rows that have none.
    QMenu* contextMenuFor(const QModelIndex& row);
    // Opens the Rename Project sheet for the project.
    void rename(const std::string& project);
    // Asks whether to delete the project and its secrets.
    void confirmDelete(const std::string& project);
    // The sheet and the confirmation while they are up.
    NameSheet* renameSheet() const { return renameSheet_; }
    QMessageBox* deleteConfirmation() const { return deleteConfirmation_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showSelection();
    void choose(const QModelIndex& index);
    void updateFooter();
    std::optional<QString> submitRename(const QString& text);
    bool projectActionsBlocked() const;

    AppModel& model_;
    SidebarListModel* rows_;
    QListView* list_;
    kit::SidebarFooterButton* newProject_;
    bool showing_ = false;
    ExportItems exportItems_;
    DeleteProject deleteProject_;
    std::optional<std::string> renaming_;
    QPointer<NameSheet> renameSheet_;
    QPointer<QMessageBox> deleteConfirmation_;
};

} // namespace orrindel
