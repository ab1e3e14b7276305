#include "app/main/ProjectSidebar.h"

#include "app/main/SidebarListModel.h"
#include "app/main/SidebarRowDelegate.h"
#include "kit/SidebarFooter.h"
#include "kit/Symbol.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QVBoxLayout>

namespace orrindel {

ProjectSidebar::ProjectSidebar(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), rows_(new SidebarListModel(model, this)),
      list_(new QListView(this)),
      newProject_(new kit::SidebarFooterButton(kit::symbolIcon(QStringLiteral("folder.badge.plus")),
                                               QStringLiteral("New Project"))) {
    setMinimumWidth(210);
    list_->setModel(rows_);
    list_->setItemDelegate(new SidebarRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAccessibleName(QStringLiteral("Sidebar"));
    list_->viewport()->setAutoFillBackground(false);

    newProject_->setAccessibleName(QStringLiteral("New Project"));
    newProject_->setFocusPolicy(Qt::StrongFocus);
    auto* footer = new kit::SidebarFooter;
    footer->addButton(newProject_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(kit::withSidebarFooter(list_, footer, this));

    connect(newProject_, &QAbstractButton::clicked, this, [this] { model_.requestNewProject(); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { choose(current); });
    connect(&model_, &AppModel::changed, this, [this](AppModel::Field field) {
        using F = AppModel::Field;
        switch (field) {
        case F::projects:
        case F::countsByProject:
        case F::allTags:
        case F::trashEntries:
            rows_->refresh();
            showSelection();
            break;
        case F::selectedProject:
        case F::selectedTag:
        case F::showsRecentlyDeleted:
            showSelection();
            break;
        case F::detailHasUnsavedChanges:
        case F::showingNewProject:
        case F::awaitingSync:
        case F::setupKind:
        case F::sheetsOverDetail:
        case F::showingAddSecret:
        case F::showingImport:
            updateFooter();
            break;
        default:
            break;
        }
    });
    showSelection();
    updateFooter();
}

QString ProjectSidebar::deleteTitle(const QString& project) {
    return QStringLiteral("Delete %1?").arg(project);
}

void ProjectSidebar::showSelection() {
    showing_ = true;
    const auto item = model_.sidebarSelection();
    const int row = item ? rows_->rowOf(*item) : -1;
    if (row < 0) {
        list_->selectionModel()->clearSelection();
        list_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        list_->selectionModel()->setCurrentIndex(rows_->index(row),
                                                 QItemSelectionModel::ClearAndSelect);
    }
    showing_ = false;
}

void ProjectSidebar::choose(const QModelIndex& index) {
    if (showing_)
        return;
    const auto item = rows_->itemAt(index.row());
    if (!item) {
        // A header takes no selection: keep what the model holds.
        showSelection();
        return;
    }
    if (model_.detailHasUnsavedChanges() && item != model_.sidebarSelection()) {
        model_.setPendingNavigation(Navigation::sidebar(item));
        showSelection();
        return;
    }
    model_.setSidebarSelection(item);
}

void ProjectSidebar::updateFooter() {
    newProject_->setEnabled(model_.canShowNewProjectSheet());
    newProject_->setToolTip(model_.detailHasUnsavedChanges()
                                ? QStringLiteral("Save or revert your changes first")
                                : QStringLiteral("New project"));
}

} // namespace orrindel
